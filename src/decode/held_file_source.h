// A picture read from a file by name, opened once for its tail and its rows
// and closed when done: each open costs more under Wine than reading a
// small picture, and one file is then read throughout. (The plug-in opens
// its picture twice, as its hosts see it do: NamedFileSource.)
#pragma once

#include <cstdio>

#include "eel/stream_bytes.h"
#include "picture_source.h"

class HeldFileSource : public PictureSource {
public:
    explicit HeldFileSource(const char* name) : name_(name) {}
    ~HeldFileSource();
    HeldFileSource(const HeldFileSource&) = delete;
    HeldFileSource& operator=(const HeldFileSource&) = delete;

    // Opens the file the first time; later passes read the same one.
    bool Open(int& error) override;
    void Close() override {}
    bool Size(std::uint64_t& size) override { return bytes_.Size(size); }
    std::size_t ReadAt(std::uint64_t offset, std::uint8_t* into, std::size_t count) override {
        return bytes_.ReadAt(offset, into, count);
    }
    bool ReadLast(std::uint8_t* into, std::size_t count) override { return bytes_.ReadLast(into, count); }

private:
    const char* name_;
    std::FILE* file_ = nullptr;
    StreamBytes bytes_{nullptr};
};
