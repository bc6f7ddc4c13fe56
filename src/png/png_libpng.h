// One PNG through Debian's libpng, for the native programs: the caller's
// `write` sets up the output, the header and the rows on the structs it is
// handed; libpng's errors, which end `write` by a jump, come back as false
// with libpng's words in `error`. Nothing with a destructor may live inside
// `write` across a call into libpng.
#pragma once

#include <png.h>

#include <string>

using PngWrite = void (*)(png_structp png, png_infop info, const void* context);

bool WriteWithLibpng(PngWrite write, const void* context, std::string& error);
