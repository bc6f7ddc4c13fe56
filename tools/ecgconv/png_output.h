// Writes an IndexedImage as an 8-bit palette PNG through libpng: the indices
// unchanged, the 256 colours in the PLTE chunk. On failure returns false with
// libpng's reason in `error`; the caller discards the partial file.
#pragma once

#include <cstdio>
#include <string>

#include "indexed_image.h"

bool WritePng(const IndexedImage& image, std::FILE* file, std::string& error);
