// One of the page's files (a dropped file, or a container dropped with
// the pictures) as bytes the core reads at an offset: each read asks the
// page through its import ecg_file_read, so only the bytes asked for leave
// the page's side. Nothing is kept between reads.
#pragma once

#include <cstddef>
#include <cstdint>

#include "eel/byte_source.h"

// The page's import: copies up to `count` bytes of file `index` from
// `offset` into `into`; returns the bytes copied (fewer at its end).
extern "C" std::uint32_t ecg_file_read(int index, double offset, std::uint8_t* into, std::uint32_t count)
    __attribute__((import_module("env"), import_name("ecg_file_read")));

class PageFile : public ByteSource {
public:
    // A size the page gives that is no count of bytes (negative, NaN) is none.
    PageFile(int index, double size) : index_(index), size_(size > 0 ? size : 0) {}

    bool Size(std::uint64_t& size) override {
        size = static_cast<std::uint64_t>(size_);
        return true;
    }

    std::size_t ReadAt(std::uint64_t offset, std::uint8_t* into, std::size_t count) override;

private:
    int index_;
    double size_;
};
