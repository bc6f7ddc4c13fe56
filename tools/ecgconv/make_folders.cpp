#include <cerrno>

#include "file_system.h"
#include "path_text.h"

int MakeFolders(const std::string& folder) {
    const FileFacts facts = ExamineFile(folder);
    if (facts.kind == FileKind::Folder) return 0;
    if (facts.kind != FileKind::Missing) return ENOTDIR;
    // path_text splits under the build's name rules, so a trail byte 0x5C
    // ends no folder where the code page says it is none.
    const std::string parent = FolderOfPath(folder);
    if (!parent.empty() && parent != folder) {
        const int error = MakeFolders(parent);
        if (error != 0) return error;
    }
    return MakeFolder(folder);
}
