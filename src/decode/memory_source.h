// A picture already in memory (the fuzzers, the browser's build): the bytes
// are the caller's and must stay in place while the decode runs.
#pragma once

#include "picture_source.h"

class MemorySource : public PictureSource {
public:
    MemorySource(const std::uint8_t* bytes, std::size_t size) : bytes_(bytes), size_(size) {}

    TailReading ReadTail() override;
    bool StartRows(int& error) override;
    std::size_t ReadRow(std::uint8_t* into, std::size_t count) override;
    void EndRows() override {}

private:
    const std::uint8_t* bytes_;
    std::size_t size_;
    std::size_t next_ = 0;
};
