// Layout of the block a decoded picture is handed over in: a 40-byte
// BITMAPINFOHEADER, the 1024-byte colour table, four zero bytes, then the
// pixel rows bottom-up, each padded with zeros to a multiple of 4 bytes.
// The header and table are those of a BMP file too (the converter's).
#pragma once

#include <cstdint>

#include "eel/colour.h"

constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kColourTableOffset = kInfoHeaderSize;
constexpr std::uint32_t kBitmapInfoSize = kColourTableOffset + 1024;  // header and table
constexpr std::uint32_t kPixelOffset = 1068;  // not 1064: four zero bytes come first

// Bytes per bitmap row: width rounded up to a multiple of 4.
std::uint32_t RowStride(std::uint16_t width);
// The same for widths beyond 16 bits (a converted picture may be wider).
std::uint64_t RowStride(std::uint32_t width);

struct BlockSize {
    bool fits;            // at most `largest` bytes; `bytes` is meaningless otherwise
    std::uint32_t bytes;
};

// (width + 3) x height + 1068, computed in 64 bits so it cannot wrap, and
// whether it fits in `largest` bytes: 65535 squared exceeds 32 bits, which
// no 32-bit allocator can supply.
BlockSize BitmapBlockSize(std::uint16_t width, std::uint16_t height, std::uint32_t largest);

// Writes the header and the colour table into kBitmapInfoSize zero-filled
// bytes at `at`. The caller has checked that stride x height fits 32 bits.
void WriteBitmapInfo(std::uint8_t* at, std::uint32_t width, std::uint32_t height, const ColourTable& table);
