// Where a thumbnail's pixels go: rows of 8-bit channels in the order the
// caller's image wants them (RGB for PNG, BGRA for a Windows DIB, RGBA for
// a browser's canvas; alpha is always 255), the top row at `top` and each
// next row `step` bytes on.
#pragma once

#include <cstddef>
#include <cstdint>

#include "thumbnail_fit.h"

enum class ThumbnailPixels { Rgb, Bgra, Rgba };

struct ThumbnailLayout {
    ThumbnailSize size;
    ThumbnailPixels pixels = ThumbnailPixels::Rgb;
    std::uint8_t* top = nullptr;
    std::ptrdiff_t step = 0;
};

// 3 for Rgb, 4 for the others.
std::size_t BytesPerPixel(ThumbnailPixels pixels);

// Rows one after the other from `memory`, packed: size.width pixels each.
ThumbnailLayout PackedThumbnail(std::uint8_t* memory, ThumbnailSize size, ThumbnailPixels pixels);
