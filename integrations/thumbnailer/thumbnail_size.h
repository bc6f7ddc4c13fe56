// The size of a picture's thumbnail: the picture's own size when both sides
// fit within the limit, else its aspect kept with the longer side at the
// limit and the shorter one rounded to the nearest pixel, never below 1.
#pragma once

#include <cstdint>

struct ThumbnailSize {
    std::uint32_t width;
    std::uint32_t height;
};

// `limit` is at least 1; width and height are those of a picture (1 and up).
ThumbnailSize FitWithin(std::uint32_t width, std::uint32_t height, std::uint32_t limit);
