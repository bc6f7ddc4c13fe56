#include <cerrno>
#include <vector>

#include "file_system.h"
#include "path_text.h"

// Up the path to the first folder that is there, then down making each
// one missing: a loop, not a call per level, so that no depth of path
// costs more than its own length in memory. Each folder is a prefix of
// `folder`; only their lengths are kept.
int MakeFolders(const std::string& folder, std::string* failedAt) {
    if (failedAt != nullptr) *failedAt = folder;
    std::vector<std::size_t> missing;
    std::string current = folder;
    for (;;) {
        const FileFacts facts = ExamineFile(current);
        if (facts.kind == FileKind::Folder) break;
        if (facts.kind != FileKind::Missing) {
            if (failedAt != nullptr) *failedAt = current;
            return ENOTDIR;
        }
        missing.push_back(current.size());
        // path_text splits under the build's name rules, so a trail byte
        // 0x5C ends no folder where the code page says it is none.
        std::string parent = FolderOfPath(current);
        if (parent.empty() || parent == current) break;
        current = std::move(parent);
    }
    for (auto length = missing.rbegin(); length != missing.rend(); ++length) {
        current.assign(folder, 0, *length);
        const int error = MakeFolder(current);
        if (error != 0) {
            if (failedAt != nullptr) *failedAt = current;
            return error;
        }
    }
    return 0;
}
