// A decoded picture as the converter's writers take it: palette indices row
// by row from the top, and the 256-entry colour table. Widths are 32-bit
// because pixel-aspect correction can widen a picture beyond 65535.
#pragma once

#include <cstdint>
#include <vector>

#include "eel/colour.h"

struct IndexedImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> pixels;  // width x height, top row first
    ColourTable colours{};

    const std::uint8_t* Row(std::uint32_t y) const { return pixels.data() + std::size_t{y} * width; }
};
