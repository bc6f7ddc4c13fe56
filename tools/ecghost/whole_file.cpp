/*
 * Writes the parts one after another through an OutputFile and commits it only when all went
 * through.
 */
#include "whole_file.h"

#include <cerrno>

CommitResult WriteWholeFile(const std::string& target, const std::vector<FilePart>& parts, bool replace) {
    OutputFile file(target);
    std::FILE* stream = file.Open();
    if (stream == nullptr) return CommitResult::Failed;
    for (const FilePart& part : parts) {
        errno = 0;
        if (std::fwrite(part.data, 1, part.length, stream) != part.length) {
            // A short write may leave errno at 0, which would give no reason.
            if (errno == 0) errno = EIO;
            return CommitResult::Failed;  // the temporary goes with `file`
        }
    }
    return file.Commit(replace);
}
