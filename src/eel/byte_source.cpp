#include "byte_source.h"

#include <cstring>


bool MemoryBytes::Size(std::uint64_t& size) {
    size = size_;
    return true;
}

std::size_t MemoryBytes::ReadAt(std::uint64_t offset, std::uint8_t* into, std::size_t count) {
    if (offset >= size_) return 0;
    const std::size_t left = size_ - static_cast<std::size_t>(offset);
    const std::size_t delivered = count < left ? count : left;
    if (delivered > 0) std::memcpy(into, bytes_ + offset, delivered);  // a row of width 0 may have no memory
    return delivered;
}
