// Where an EEL file's bytes come from: a file, memory, a Qt device, a COM
// stream. A source only answers its size and reads bytes at an offset;
// what the bytes mean (the tail, the rows, the colour words) is found by
// the format's own code, once for every source (ReadTailOf in probe.h).
#pragma once

#include <cstddef>
#include <cstdint>

class ByteSource {
public:
    // The number of bytes; false when the source cannot tell.
    virtual bool Size(std::uint64_t& size) = 0;
    // Up to `count` bytes from `offset` into `into`; fewer past the end or
    // once reading fails. A caller reading forward asks at the offset where
    // its last read ended, which a stream serves without seeking.
    virtual std::size_t ReadAt(std::uint64_t offset, std::uint8_t* into, std::size_t count) = 0;
    // The last `count` bytes, all of them, or false when the source is
    // shorter or does not deliver them: read at Size() - count, or, by a
    // stream, from its end without asking its size (the plug-in's files
    // are read as its hosts have always seen it: one seek from the end, one
    // read).
    // Defined here, so the class has no key function: code built with
    // type information (the Qt plug-in) and without (the core) both link.
    virtual bool ReadLast(std::uint8_t* into, std::size_t count) {
        std::uint64_t size = 0;
        return Size(size) && size >= count && ReadAt(size - count, into, count) == count;
    }

protected:
    ~ByteSource() = default;
};

// Bytes already in memory; they are the caller's and stay in place.
class MemoryBytes : public ByteSource {
public:
    MemoryBytes(const std::uint8_t* bytes, std::size_t size) : bytes_(bytes), size_(size) {}

    bool Size(std::uint64_t& size) override;
    std::size_t ReadAt(std::uint64_t offset, std::uint8_t* into, std::size_t count) override;

private:
    const std::uint8_t* bytes_;
    std::size_t size_;
};
