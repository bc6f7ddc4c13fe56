// Writes an IndexedImage as an 8-bit palette PNG: the indices unchanged,
// the 256 colours in the PLTE chunk; and a thumbnail as an 8-bit RGB PNG.
// One definition per build (libpng natively). On failure returns false
// with the reason in `error`; the caller discards the partial file.
#pragma once

#include <cstdio>
#include <string>

#include "indexed_image.h"
#include "thumbnail/rgb_image.h"

bool WritePng(const IndexedImage& image, std::FILE* file, std::string& error);

bool WriteRgbPng(const RgbImage& image, std::FILE* file, std::string& error);
