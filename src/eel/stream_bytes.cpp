#include "stream_bytes.h"

#include <climits>

bool StreamBytes::Size(std::uint64_t& size) {
    positionKnown_ = false;
    if (std::fseek(stream_, 0, SEEK_END) != 0) return false;
    const long end = std::ftell(stream_);
    if (end < 0) return false;
    size = static_cast<std::uint64_t>(end);
    position_ = size;
    positionKnown_ = true;
    return true;
}

std::size_t StreamBytes::ReadAt(std::uint64_t offset, std::uint8_t* into, std::size_t count) {
    if (!positionKnown_ || offset != position_) {
        // The runtime's offsets are a long: beyond it no byte can be reached.
        positionKnown_ = offset <= static_cast<std::uint64_t>(LONG_MAX) &&
                         std::fseek(stream_, static_cast<long>(offset), SEEK_SET) == 0;
        if (!positionKnown_) return 0;
        position_ = offset;
    }
    const std::size_t got = std::fread(into, 1, count, stream_);
    position_ += got;
    return got;
}

bool StreamBytes::ReadLast(std::uint8_t* into, std::size_t count) {
    positionKnown_ = false;
    // A stream shorter than `count` cannot be positioned before its start.
    return count <= static_cast<std::size_t>(LONG_MAX) &&
           std::fseek(stream_, -static_cast<long>(count), SEEK_END) == 0 &&
           std::fread(into, 1, count, stream_) == count;
}
