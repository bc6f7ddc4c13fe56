// Decodes an ECG picture through the plug-in's own DecodeEcgFile, with
// calloc standing in for the host's memory, and turns the bitmap block it
// returns into an IndexedImage. Nothing is kept between calls.
#pragma once

#include <string>

#include "indexed_image.h"

enum class DecodeOutcome {
    Decoded,
    CannotOpen,  // `openError` holds the errno
    NotEcg,
    TooLarge,    // the block would exceed kMaxBlockBytes, or memory ran out
};

struct DecodedPicture {
    DecodeOutcome outcome = DecodeOutcome::NotEcg;
    int openError = 0;
    std::uint16_t width = 0;   // as the picture's tail says, also for TooLarge
    std::uint16_t height = 0;
    IndexedImage image;
};

// The largest bitmap block one picture may take. The 32-bit plug-in cannot
// get more than 2 GiB either, and the converter holds a few copies of it.
constexpr std::uint32_t kMaxBlockBytes = 1u << 30;

DecodedPicture DecodePicture(const std::string& path);
