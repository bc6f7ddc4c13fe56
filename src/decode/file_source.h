// A picture read from a file by name, under the build's rules for names. The
// file is opened for the tail and again for the rows, and closed after each,
// so no handle outlives a decode and a file replaced in between is noticed.
#pragma once

#include <cstdio>

#include "eel/stream_bytes.h"
#include "picture_source.h"

class NamedFileSource : public PictureSource {
public:
    explicit NamedFileSource(const char* name) : name_(name) {}
    ~NamedFileSource();
    NamedFileSource(const NamedFileSource&) = delete;
    NamedFileSource& operator=(const NamedFileSource&) = delete;

    bool Open(int& error) override;
    void Close() override;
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
