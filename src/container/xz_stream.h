// The xz stream around a tar, decompressed by liblzma under a memory
// limit: the library's own xz reader lets a header ask for any dictionary
// (up to 4 GiB), and allocates it. Every block of every stream is held to
// the limit; a stream that needs more is refused before it is allocated.
// Reads the compressed bytes from a ByteSource it does not own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "eel/byte_source.h"

class XzStream {
public:
    XzStream(ByteSource& bytes, std::uint64_t size, std::uint64_t memoryLimit);
    ~XzStream();
    XzStream(const XzStream&) = delete;
    XzStream& operator=(const XzStream&) = delete;

    // Up to `count` decompressed bytes into `into`: 0 after the last
    // stream's end, -1 when the stream cannot go on (Problem() says why).
    long Read(std::uint8_t* into, std::size_t count);
    // Why the last Read gave -1, in English.
    const std::string& Problem() const { return problem_; }
    // Whether it was for memory (the limit, or none to be had), not damage.
    bool MemoryWanting() const { return memoryWanting_; }

private:
    struct State;
    bool Fail(const std::string& problem);

    ByteSource* bytes_;
    std::uint64_t size_;
    std::uint64_t position_ = 0;
    std::uint64_t memoryLimit_;
    std::unique_ptr<State> state_;
    std::string problem_;
    bool memoryWanting_ = false;
};

// The bytes start as an xz stream does.
bool StartsAsXz(const std::uint8_t* head, std::size_t length);
