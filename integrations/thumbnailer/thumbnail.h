// A thumbnail of an ECG picture file, made with the one decode: coloured
// from the palette found for the file's name, as the grey ramp of its
// indices when none is found (a thumbnail is for recognising a picture,
// which black would not allow), then shrunk by every host's thumbnail
// (src/thumbnail) to fit within `limit` x `limit`, its aspect kept.
#pragma once

#include <cstdint>
#include <string>

#include "eel/palette.h"
#include "thumbnail/rgb_image.h"

struct Thumbnail {
    bool made = false;
    std::string problem;  // when not made: why, for a message after the file's name
    RgbImage image;
    PaletteOrigin palette = PaletteOrigin::None;  // which palette coloured it
    PaletteFound paletteFound;  // ... by name, with the candidates passed over
};

// `limit` is at least 1.
Thumbnail MakeThumbnail(const char* path, std::uint32_t limit);
