#include "thumbnail_scale.h"

#include <memory>
#include <new>

namespace {

// Output cell i of n covers input [i * total / n, (i + 1) * total / n):
// every input pixel lands in exactly one cell, and each cell gets one or more.
std::uint32_t CellStart(std::uint32_t cell, std::uint32_t total, std::uint32_t cells) {
    return static_cast<std::uint32_t>(std::uint64_t{cell} * total / cells);
}

}  // namespace

ThumbnailSize FitThumbnail(std::uint32_t width, std::uint32_t height, std::uint32_t longest) {
    if (width == 0 || height == 0 || longest == 0) return {};
    if (width <= longest && height <= longest) return {width, height};
    const std::uint32_t larger = width > height ? width : height;
    // Rounded to the nearest, in 64 bits: 65535 * 65535 does not fit 32.
    auto scaled = [&](std::uint32_t side) {
        const std::uint64_t value = (std::uint64_t{side} * longest + larger / 2) / larger;
        return static_cast<std::uint32_t>(value == 0 ? 1 : value);
    };
    return {scaled(width), scaled(height)};
}

bool ScaleToThumbnail(const std::uint8_t* indices, std::uint32_t width, std::uint32_t height,
                      const ColourTable& colours, ThumbnailSize size, std::uint32_t* out) {
    // Sums of blue, green, red per output column of the current output row,
    // in 64 bits: a cell may cover the whole picture.
    // Larger than the picture, a cell would cover no pixel at all.
    if (size.width == 0 || size.height == 0 || size.width > width || size.height > height) return false;
    const std::size_t columns = std::size_t{size.width} * 3;
    std::unique_ptr<std::uint64_t[]> sums(new (std::nothrow) std::uint64_t[columns]);
    if (!sums) return false;
    for (std::uint32_t oy = 0; oy < size.height; ++oy) {
        const std::uint32_t y0 = CellStart(oy, height, size.height);
        const std::uint32_t y1 = CellStart(oy + 1, height, size.height);
        for (std::size_t i = 0; i < columns; ++i) sums[i] = 0;
        for (std::uint32_t y = y0; y < y1; ++y) {
            const std::uint8_t* row = indices + std::size_t{y} * width;
            for (std::uint32_t ox = 0; ox < size.width; ++ox) {
                const std::uint32_t x1 = CellStart(ox + 1, width, size.width);
                std::uint64_t* sum = &sums[std::size_t{ox} * 3];
                for (std::uint32_t x = CellStart(ox, width, size.width); x < x1; ++x) {
                    const ColourEntry& colour = colours.entries[row[x]];
                    sum[0] += colour.blue;
                    sum[1] += colour.green;
                    sum[2] += colour.red;
                }
            }
        }
        std::uint32_t* line = out + std::size_t{oy} * size.width;
        for (std::uint32_t ox = 0; ox < size.width; ++ox) {
            const std::uint64_t count =
                std::uint64_t{CellStart(ox + 1, width, size.width) - CellStart(ox, width, size.width)} * (y1 - y0);
            const std::uint64_t* sum = &sums[std::size_t{ox} * 3];
            auto mean = [&](int channel) { return static_cast<std::uint32_t>((sum[channel] + count / 2) / count); };
            line[ox] = 0xFF000000u | mean(2) << 16 | mean(1) << 8 | mean(0);
        }
    }
    return true;
}
