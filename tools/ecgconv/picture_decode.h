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

// How a decoded picture's data falls short of width x height bytes. The
// plug-in reads width x height bytes from the file's start, so the tail's
// 32 bytes become pixels before the rest stays index 0.
struct Shortfall {
    std::uint64_t missing = 0;   // data bytes short: width x height - (size - 32)
    std::uint64_t fromTail = 0;  // pixels that hold tail bytes
    std::uint64_t zero = 0;      // pixels left index 0 after them
};

// From the decode's report and the file's size: what the rows got tells the
// size exactly when they got less than width x height, else the size given.
Shortfall ShortfallOf(const DecodeReport& report, std::uint64_t fileSize);
