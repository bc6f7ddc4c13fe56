// Writes an IndexedImage as an 8-bit palette PNG: the indices unchanged,
// the 256 colours in the PLTE chunk. One definition per build (libpng
// natively). On failure returns false with the reason in `error`; the
// caller discards the partial file.
#pragma once

#include <cstdio>
#include <string>

#include "indexed_image.h"

bool WritePng(const IndexedImage& image, std::FILE* file, std::string& error);
