/*
 * Serves a picture from the caller's bytes, with next_ as the read position that StartRows resets.
 */
#include "memory_source.h"

#include <cstring>

TailReading MemorySource::ReadTail() {
    if (size_ < static_cast<std::size_t>(kEelTailSize)) {
        TailReading tooShort;
        tooShort.kind = ProbeOther;
        return tooShort;
    }
    std::uint8_t tail[kEelTailSize];
    std::memcpy(tail, bytes_ + size_ - sizeof tail, sizeof tail);
    return ClassifyTail(tail);
}

bool MemorySource::StartRows(int& error) {
    next_ = 0;
    error = 0;
    return true;
}

std::size_t MemorySource::ReadRow(std::uint8_t* into, std::size_t count) {
    // Cannot wrap, as next_ never passes size_. With 10 bytes left and 16 asked for, 10 are
    // delivered, and later calls deliver 0.
    const std::size_t left = size_ - next_;
    const std::size_t delivered = count < left ? count : left;
    if (delivered > 0) std::memcpy(into, bytes_ + next_, delivered);
    next_ += delivered;
    return delivered;
}
