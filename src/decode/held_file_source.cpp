/*
 * Keeps one stream open from the tail to the end of the rows. ReadTail opens it, StartRows only
 * rewinds it, and EndRows or the destructor closes it.
 */
#include "held_file_source.h"

#include <cerrno>

#include "platform/platform.h"

HeldFileSource::~HeldFileSource() { EndRows(); }

TailReading HeldFileSource::ReadTail() {
    // Closes the stream of an earlier ReadTail, which would otherwise leak.
    EndRows();
    const OpenedFile opened = OpenNamedFile(name_);
    TailReading reading;
    if (opened.stream == nullptr) {
        reading.openError = opened.error;
        return reading;
    }
    file_ = opened.stream;
    return ReadStreamTail(file_);
}

bool HeldFileSource::StartRows(int& error) {
    // No stream means ReadTail failed, was never called, or EndRows has already run.
    if (file_ == nullptr) {
        error = EBADF;
        return false;
    }
    if (std::fseek(file_, 0, SEEK_SET) == 0) return true;
    error = errno;
    return false;
}

std::size_t HeldFileSource::ReadRow(std::uint8_t* into, std::size_t count) {
    return std::fread(into, 1, count, file_);
}

void HeldFileSource::EndRows() {
    if (file_ == nullptr) return;
    CloseNamedFile(file_);
    file_ = nullptr;
}
