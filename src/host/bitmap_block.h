// Layout of the block a decoded picture is handed over in: a 40-byte
// BITMAPINFOHEADER, the 1024-byte colour table, four zero bytes, then the
// pixel rows bottom-up, each padded with zeros to a multiple of 4 bytes.
#pragma once

#include <cstdint>
#include <cstdio>

#include "eel/colour.h"

constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kColourTableOffset = kInfoHeaderSize;
constexpr std::uint32_t kPixelOffset = 1068;  // not 1064: four zero bytes come first

// Bytes per bitmap row: width rounded up to a multiple of 4.
std::uint32_t RowStride(std::uint16_t width);

// (width + 3) x height + 1068, widened so it cannot wrap; sizes of 65535
// squared exceed 32 bits and no 32-bit allocator can supply them.
std::uint64_t BitmapBlockSize(std::uint16_t width, std::uint16_t height);

// Writes the header and the colour table into a zero-filled block.
void WriteBitmapInfo(std::uint8_t* block, std::uint16_t width, std::uint16_t height,
                     const ColourTable& table);

// Reads `height` rows of `width` bytes from the start of `file`, the first
// (top) row into the last bitmap row. Whatever the file does not deliver
// stays as it was (zero in a fresh block).
void ReadPixelRows(std::FILE* file, std::uint16_t width, std::uint16_t height,
                   std::uint8_t* pixels);
