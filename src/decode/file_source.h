// A picture read from a file by name, under the build's rules for names. The
// file is opened for the tail and again for the rows, and closed after each,
// so no handle outlives a decode and a file replaced in between is noticed.
#pragma once

#include <cstdio>

#include "picture_source.h"

class NamedFileSource : public PictureSource {
public:
    explicit NamedFileSource(const char* name) : name_(name) {}
    ~NamedFileSource();
    NamedFileSource(const NamedFileSource&) = delete;
    NamedFileSource& operator=(const NamedFileSource&) = delete;

    TailReading ReadTail() override;
    bool StartRows(int& error) override;
    std::size_t ReadRow(std::uint8_t* into, std::size_t count) override;
    void EndRows() override;

protected:
    const char* Name() const { return name_; }

private:
    const char* name_;
    std::FILE* rows_ = nullptr;
};
