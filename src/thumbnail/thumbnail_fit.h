// The size of a picture's thumbnail within a square of `longest` pixels,
// the one rule of every host: a picture that fits keeps its own size (a
// thumbnail never grows a picture; the freedesktop services and Explorer
// both scale up what they show themselves), a larger one keeps its aspect
// with its longer side at `longest` and the shorter rounded to the nearest
// pixel, half up, never below 1.
#pragma once

#include <cstdint>

struct ThumbnailSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// 0 x 0 when the picture has no pixels or `longest` is 0.
ThumbnailSize FitThumbnail(std::uint32_t width, std::uint32_t height, std::uint32_t longest);
