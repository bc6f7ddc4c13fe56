// The thumbnail of a decoded picture: its size within the square the shell
// asks for, and its pixels, each the average colour of the picture's pixels
// it covers. Portable: no Windows type beyond the colour table's layout.
// No exceptions: a failed allocation is a false return.
#pragma once

#include <cstddef>
#include <cstdint>

#include "eel/colour.h"

struct ThumbnailSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// A picture that fits `longest` x `longest` keeps its size (the shell
// enlarges it if it likes); a larger one is scaled down, keeping its aspect,
// until its longer side is `longest`; no side becomes 0. 0 x 0 for a picture
// or a request without pixels.
ThumbnailSize FitThumbnail(std::uint32_t width, std::uint32_t height, std::uint32_t longest);

// Fills `out` (size.width x size.height pixels, top-down, 0xAARRGGBB with
// alpha 255, as a 32-bpp DIB) from `indices` (width x height bytes, top-down)
// coloured by `colours`. Each output pixel averages, channel by channel and
// rounded, the block of picture pixels that lands on it. `size` is no
// larger than the picture (FitThumbnail's). False for a size that is
// larger or empty, and when there is no memory for the column sums.
bool ScaleToThumbnail(const std::uint8_t* indices, std::uint32_t width, std::uint32_t height,
                      const ColourTable& colours, ThumbnailSize size, std::uint32_t* out);
