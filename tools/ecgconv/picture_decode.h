// Decodes an ECG picture through the plug-in's own DecodeEcgFile, with
// calloc standing in for the host's memory, and turns the bitmap block it
// returns into an IndexedImage. The decode's report says why it ended and
// which palette coloured the picture. Nothing is kept between calls.
#pragma once

#include <string>

#include "host/decode.h"
#include "indexed_image.h"

struct DecodedPicture {
    DecodeReport report;  // status, reason, dimensions, palette used
    IndexedImage image;   // when report.status is Decoded
};

// The largest bitmap block one picture may take. The 32-bit plug-in cannot
// get more than 2 GiB either, and the converter holds a few copies of it.
constexpr std::uint32_t kMaxBlockBytes = 1u << 30;

DecodedPicture DecodePicture(const std::string& path);
