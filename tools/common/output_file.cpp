#include "output_file.h"

#include <cerrno>

#include "interrupt.h"

CommitResult OutputFile::Commit(bool replace) {
    std::FILE* file = file_;
    file_ = nullptr;
    // Taken from the open file, so that nobody need look the target up
    // again: the move keeps the file.
    known_ = IdentityOfOpenFile(file, temporary_, written_);
    // A full disk may only show when the buffer is flushed or the file closed.
    const bool flushed = std::fflush(file) == 0 && std::ferror(file) == 0;
    const int flushError = errno;
    const bool closed = std::fclose(file) == 0;
    if (!flushed) errno = flushError;
    if (!flushed || !closed) return CommitResult::Failed;
    const CommitResult result = MoveIntoPlace(temporary_, target_, replace);
    if (result == CommitResult::Done) {
        committed_ = true;
        RemoveOnInterrupt(nullptr);
    }
    return result;
}
