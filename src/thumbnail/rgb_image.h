// A thumbnail in memory for a PNG writer: 8-bit red, green, blue per
// pixel, rows top-down and packed, width * 3 bytes each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "thumbnail_layout.h"

struct RgbImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> pixels;

    std::uint8_t* Row(std::uint32_t y) { return pixels.data() + std::size_t{y} * width * 3; }
    const std::uint8_t* Row(std::uint32_t y) const { return pixels.data() + std::size_t{y} * width * 3; }

    // Sized for `size`, and the layout ReadThumbnail or AverageIndices fills.
    ThumbnailLayout Allocate(ThumbnailSize size) {
        width = size.width;
        height = size.height;
        pixels.assign(std::size_t{width} * height * 3, 0);
        return PackedThumbnail(pixels.data(), size, ThumbnailPixels::Rgb);
    }
};
