// What one decode of the page's module found, as ecg_core.js reads it,
// and the output a decode writes for it (RGBA whole or as the thumbnail
// every host makes, palette indices, or nothing): shared by the decode of
// a dropped file (ecg_web.cpp) and of a container's picture
// (ecg_expand.cpp). The output block is the caller's to release.
#pragma once

#include <cstdint>

#include "decode/ecg_decode.h"
#include "decode/picture_source.h"
#include "web_files.h"

enum WebStatus : std::int32_t {
    kDecoded = 0,
    kNotEcg = 1,
    kNoPixels = 2,     // the tail says 0 wide or 0 tall: nothing to show
    kTooLarge = 3,     // more pixels than the caller's limit
    kOutOfMemory = 4,  // the module's memory could not hold the output
};

enum WebOutput : std::int32_t { kRgba = 0, kIndices = 1, kNothing = 2 };

enum WebOrigin : std::int32_t { kNone = 0, kCompanion = 1, kDefaultPalette = 2, kForAll = 3 };

// What a call found, 32-bit fields in the module's (little-endian) order;
// ecg_core.js reads them by these offsets.
struct WebDecode {
    std::int32_t status;
    std::uint32_t width, height;    // as the tail says
    std::int32_t palette;           // the file that coloured it, or -1 (grey ramp)
    std::int32_t origin;            // WebOrigin
    std::int32_t paletteColours;    // colours that file supplies (the rest are black)
    std::int32_t tried[CallFiles::kMostOpened];  // the candidates opened, -1 past them
    std::uint32_t delivered;        // the pixels the file's bytes gave
    std::uint8_t* output;           // the caller's to release: RGBA or indices
    std::uint32_t outputWidth, outputHeight;
    std::uint8_t colours[1024];     // blue, green, red, 0 for each index
};

// Writes `picture`'s output from `source` (its tail read) into `result`:
// the size and colours, then the output asked for, within `maxPixels`.
// Returns result.status.
std::int32_t DecodeOutput(PictureSource& source, EcgPicture& picture, std::int32_t output, std::uint32_t fit,
                          std::uint32_t maxPixels, WebDecode& result);
