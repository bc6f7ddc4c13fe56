// A picture read from a file by name, opened once for its tail and its rows
// and closed when done: each open costs more under Wine than reading a
// small picture, and one file is then read throughout. (The plug-in opens
// its picture twice, as its hosts see it do: NamedFileSource.)
#pragma once

#include <cstdio>

#include "picture_source.h"

class HeldFileSource : public PictureSource {
public:
    explicit HeldFileSource(const char* name) : name_(name) {}
    ~HeldFileSource();
    HeldFileSource(const HeldFileSource&) = delete;
    HeldFileSource& operator=(const HeldFileSource&) = delete;

    TailReading ReadTail() override;
    bool StartRows(int& error) override;
    std::size_t ReadRow(std::uint8_t* into, std::size_t count) override;
    void EndRows() override;

private:
    const char* name_;
    std::FILE* file_ = nullptr;
};
