/*
 * Computes row and block sizes and writes the bitmap header byte by byte, lowest byte first, so
 * neither the machine's byte order nor the block's alignment matters.
 */
#include "bitmap_block.h"

#include <cstring>

namespace {

void Store16(std::uint8_t* at, std::uint32_t value) {
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}

void Store32(std::uint8_t* at, std::uint32_t value) {
    Store16(at, value);
    Store16(at + 2, value >> 16);
}

}  // namespace

std::uint32_t RowStride(std::uint16_t width) { return (std::uint32_t{width} + 3u) & ~3u; }

std::uint64_t RowStride(std::uint32_t width) { return (std::uint64_t{width} + 3u) & ~std::uint64_t{3}; }

BlockSize BitmapBlockSize(std::uint16_t width, std::uint16_t height, std::uint32_t largest) {
    // Adds 3 to each row without rounding down, so the size is never below stride times height: 8
    // by 2 gives 22 + 1068 = 1090, where the rows take 16.
    const std::uint64_t bytes = (std::uint64_t{width} + 3u) * height + kPixelOffset;
    if (bytes > largest) return {false, 0};
    return {true, static_cast<std::uint32_t>(bytes)};
}

void WriteBitmapInfo(std::uint8_t* block, std::uint32_t width, std::uint32_t height, const ColourTable& table) {
    // BITMAPINFOHEADER; the fields not set here stay zero: BI_RGB, no
    // resolution, all 256 colours used.
    Store32(block + 0, kInfoHeaderSize);   // biSize
    Store32(block + 4, width);             // biWidth
    Store32(block + 8, height);            // biHeight, positive: bottom-up rows
    Store16(block + 12, 1);                // biPlanes
    Store16(block + 14, 8);                // biBitCount
    // The 32-bit width selects the 64-bit RowStride, so the product is formed in 64 bits before it
    // is narrowed.
    Store32(block + 20, static_cast<std::uint32_t>(RowStride(width) * height));  // biSizeImage
    std::memcpy(block + kColourTableOffset, &table, sizeof table);
}
