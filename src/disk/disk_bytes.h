// Where a disk image's bytes come from: the reader only asks for the size
// and for bytes at an offset, as the decode's sources answer them, so a
// file, memory or an archive's entry can all hold an image. Files read off
// a disk image answer the same two questions (disk_file.h).
#pragma once

#include <cstddef>
#include <cstdint>

class DiskBytes {
public:
    // The number of bytes; false when the source cannot tell.
    virtual bool Size(std::uint64_t& size) = 0;
    // Up to `count` bytes from `offset` into `into`; fewer past the end or
    // once reading fails.
    virtual std::size_t ReadAt(std::uint64_t offset, std::uint8_t* into, std::size_t count) = 0;

protected:
    ~DiskBytes() = default;
};

// An image already in memory; the bytes are the caller's and stay in place.
class DiskMemory : public DiskBytes {
public:
    DiskMemory(const std::uint8_t* bytes, std::size_t size) : bytes_(bytes), size_(size) {}

    bool Size(std::uint64_t& size) override;
    std::size_t ReadAt(std::uint64_t offset, std::uint8_t* into, std::size_t count) override;

private:
    const std::uint8_t* bytes_;
    std::size_t size_;
};
