// Encodes an RgbImage as an 8-bit RGB PNG (libpng) in memory, so that the
// file it goes into can be written in one go.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "thumbnail/rgb_image.h"

// False with libpng's reason in `error` when the PNG could not be made.
bool EncodeRgbPng(const RgbImage& image, std::vector<std::uint8_t>& png, std::string& error);
