// A picture already in memory (the fuzzers, the browser's build): the bytes
// are the caller's and must stay in place while the decode runs.
#pragma once

#include "picture_source.h"

class MemorySource : public PictureSource {
public:
    MemorySource(const std::uint8_t* bytes, std::size_t size) : bytes_(bytes, size) {}

    bool Open(int& error) override {
        error = 0;
        return true;
    }
    void Close() override {}
    bool Size(std::uint64_t& size) override { return bytes_.Size(size); }
    std::size_t ReadAt(std::uint64_t offset, std::uint8_t* into, std::size_t count) override {
        return bytes_.ReadAt(offset, into, count);
    }

private:
    MemoryBytes bytes_;
};
