/*
 * Creates a temporary beside the target, hands its stream to the caller to write, then flushes,
 * closes and renames it. Commit may only follow an Open that returned a stream, as it uses file_
 * unchecked.
 */
#include "output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

OutputFile::~OutputFile() {
    if (file_ != nullptr) std::fclose(file_);
    if (!temporary_.empty() && !committed_) std::remove(temporary_.c_str());
}

std::FILE* OutputFile::Open() {
    // O_EXCL: never write into a file that someone else's name points at;
    // mode 0666 lets the umask decide, as for any file the user creates.
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        const std::string name = target_ + ".part" + std::to_string(getpid()) + "-" + std::to_string(attempt);
        const int descriptor = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor < 0 && errno == EEXIST) continue;
        if (descriptor < 0) return nullptr;
        // Noted before fdopen, so the destructor removes the new file even when no stream can be
        // made for it.
        temporary_ = name;
        file_ = fdopen(descriptor, "wb");
        if (file_ == nullptr) close(descriptor);
        return file_;
    }
    return nullptr;
}

bool OutputFile::Commit() {
    std::FILE* file = file_;
    // Cleared first, so the destructor cannot close the stream a second time, whichever step
    // fails.
    file_ = nullptr;
    const bool flushed = std::fflush(file) == 0 && std::ferror(file) == 0;
    const int flushError = errno;
    const bool closed = std::fclose(file) == 0;
    if (!flushed) errno = flushError;
    if (!flushed || !closed) return false;
    if (std::rename(temporary_.c_str(), target_.c_str()) != 0) return false;
    committed_ = true;
    return true;
}
