// Writes an RgbImage as an 8-bit RGB PNG (libpng) into an open file. The
// caller opened the file and closes it: a file manager's thumbnail service
// reads the result back through the name it handed over, so the PNG goes
// into that very file, never into another one renamed over it.
#pragma once

#include <cstdio>
#include <string>

#include "rgb_image.h"

// False with libpng's reason in `error` when the PNG could not be written.
bool WriteRgbPng(const RgbImage& image, std::FILE* file, std::string& error);
