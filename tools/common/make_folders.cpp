#include <cerrno>
#include <vector>

#include "file_system.h"
#include "platform/platform.h"

namespace {

// The length of each folder above `folder`, deepest first, as FolderOfPath
// gives them one by one: up to each separator ("/" itself for the root),
// found in one pass under the build's name rules, so that a trail byte
// 0x5C ends no folder where the code page says it is none.
std::vector<std::size_t> ParentLengths(const std::string& folder) {
    const NameRules& rules = BuildNameRules();
    std::vector<std::size_t> lengths;
    for (std::size_t i = 0; i < folder.size(); ++i) {
        const char c = folder[i];
        if (rules.isLeadByte(static_cast<unsigned char>(c))) {
            ++i;
        } else if (c == '/' || (c == '\\' && rules.backslashSeparates)) {
            const std::size_t length = i == 0 ? 1 : i;
            if (lengths.empty() || lengths.back() != length) lengths.push_back(length);
        }
    }
    return {lengths.rbegin(), lengths.rend()};
}

}  // namespace

// Up the path to the first folder that is there, then down making each one
// missing: a loop, not a call per level, and one string cut shorter and
// grown again, so that no depth of path costs more than its length in
// memory, nor more than a look at each level in time.
int MakeFolders(const std::string& folder, std::string* failedAt) {
    if (failedAt != nullptr) *failedAt = folder;
    const std::vector<std::size_t> parents = ParentLengths(folder);
    std::string current = folder;
    std::size_t missing = 0;  // how many of folder and its parents, deepest first
    for (;;) {
        const FileFacts facts = ExamineFile(current);
        if (facts.kind == FileKind::Folder) break;
        if (facts.kind != FileKind::Missing) {
            if (failedAt != nullptr) *failedAt = current;
            return ENOTDIR;
        }
        ++missing;
        if (missing > parents.size() || parents[missing - 1] >= current.size()) break;
        current.resize(parents[missing - 1]);
    }
    while (missing > 0) {
        --missing;
        current.assign(folder, 0, missing == 0 ? folder.size() : parents[missing - 1]);
        const int error = MakeFolder(current);
        if (error != 0) {
            if (failedAt != nullptr) *failedAt = current;
            return error;
        }
    }
    return 0;
}
