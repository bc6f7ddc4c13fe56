// The RGBA a canvas takes, made as the decode hands each row over: every
// index through the picture's colours, alpha 255, the top row first. The
// block is the caller's; only one row of indices is held beside it. Built
// into the page's module, and natively for its benchmark.
#pragma once

#include <cstdint>

#include "decode/ecg_decode.h"

// Fills `rgba` (width x height x 4 bytes) with the picture's pixels; false,
// with `rgba` as it was, when no room for a row of indices could be had.
bool ReadRgbaRows(PictureSource& source, EcgPicture& picture, std::uint8_t* rgba);
