// An entry's bytes held in memory, read as an entry of its container: the
// bytes are the holder's and stay in place while the source is used.
#pragma once

#include <cstdint>
#include <vector>

#include "container.h"
#include "eel/byte_source.h"

class HeldEntrySource : public EntrySource {
public:
    explicit HeldEntrySource(const std::vector<std::uint8_t>& bytes) : bytes_(bytes.data(), bytes.size()) {}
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
