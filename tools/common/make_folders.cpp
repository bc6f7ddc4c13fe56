#include <cerrno>

#include "file_system.h"
#include "path_text.h"

int MakeFolders(const std::string& folder, std::string* failedAt) {
    if (failedAt != nullptr) *failedAt = folder;
    const FileFacts facts = ExamineFile(folder);
    if (facts.kind == FileKind::Folder) return 0;
    if (facts.kind != FileKind::Missing) return ENOTDIR;
    // path_text splits under the build's name rules, so a trail byte 0x5C
    // ends no folder where the code page says it is none.
    const std::string parent = FolderOfPath(folder);
    if (!parent.empty() && parent != folder) {
        const int error = MakeFolders(parent, failedAt);
        if (error != 0) return error;
        if (failedAt != nullptr) *failedAt = folder;
    }
    return MakeFolder(folder);
}
