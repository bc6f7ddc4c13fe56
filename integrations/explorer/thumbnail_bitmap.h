// One thumbnail from start to end: the decode (the palette search by the
// plug-in's rules, the grey ramp when no palette is usable or no name is
// known), the pixels into memory of the handler's own, then scaled into a
// top-down 32-bpp DIB section. Every failure is an HRESULT and leaves
// nothing behind: no bitmap, no block, nothing open that the source did
// not hold before.
#pragma once

#include <windows.h>

#include "decode/picture_source.h"

// The most pixels a picture may have to get a thumbnail: 64 MiB of
// indices is already more than a thumbnail should take of the shell's
// memory; anything larger (a 65535 x 65535 tail on a small file, say) is
// refused rather than filled with index 0.
constexpr unsigned long long kMostThumbnailPixels = 64ull * 1024 * 1024;

// `paletteName`: the picture's path in the ANSI code page, or null when
// none is usable. On success `*bitmap` is the caller's.
HRESULT MakeThumbnail(PictureSource& source, const char* paletteName, UINT longest, HBITMAP* bitmap);
