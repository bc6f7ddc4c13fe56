#include "disk_bytes.h"

#include <cstring>

bool DiskMemory::Size(std::uint64_t& size) {
    size = size_;
    return true;
}

std::size_t DiskMemory::ReadAt(std::uint64_t offset, std::uint8_t* into, std::size_t count) {
    if (offset >= size_) return 0;
    const std::size_t left = size_ - static_cast<std::size_t>(offset);
    const std::size_t given = count < left ? count : left;
    if (given > 0) std::memcpy(into, bytes_ + offset, given);
    return given;
}
