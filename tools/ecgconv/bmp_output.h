// Writes an IndexedImage as an 8-bit palettised BMP: the 14-byte file header,
// the BITMAPINFOHEADER and colour table the plug-in hands its host (written
// by the plug-in's own code), and the rows bottom-up, padded to 4 bytes. False, with the reason in `error`,
// when a write fails or the file would exceed the format's 32-bit sizes.
#pragma once

#include <cstdio>
#include <string>

#include "indexed_image.h"

bool WriteBmp(const IndexedImage& image, std::FILE* file, std::string& error);
