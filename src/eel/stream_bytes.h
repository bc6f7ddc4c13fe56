// The bytes of a stream the caller has opened (the runtime's buffered
// file streams): positioned only when a read does not start where the last
// one ended, so reading forward costs one fread per call and no seek, and
// the last bytes read by one seek from the end and one fread. The stream
// stays the caller's, to close.
#pragma once

#include <cstdio>

#include "byte_source.h"

class StreamBytes : public ByteSource {
public:
    // `stream` is at its start (just opened).
    explicit StreamBytes(std::FILE* stream) : stream_(stream) {}

    bool Size(std::uint64_t& size) override;
    std::size_t ReadAt(std::uint64_t offset, std::uint8_t* into, std::size_t count) override;
    bool ReadLast(std::uint8_t* into, std::size_t count) override;

private:
    std::FILE* stream_;
    std::uint64_t position_ = 0;
    bool positionKnown_ = true;
};
