// One thumbnail from start to end: the decode (the palette search by the
// plug-in's rules, the grey ramp when no palette is usable or no name is
// known), its rows averaged one at a time by every host's thumbnail
// (src/thumbnail) straight into a top-down 32-bpp DIB section, so the
// picture is never held whole and any size the tail gives is shown as the
// decode fills it. Every failure is an HRESULT and leaves nothing behind:
// no bitmap, no block, nothing open that the source did not hold before.
#pragma once

#include <windows.h>

#include "decode/picture_source.h"

// `paletteName`: the picture's path in the ANSI code page, or null when
// none is usable. On success `*bitmap` is the caller's.
HRESULT MakeThumbnail(PictureSource& source, const char* paletteName, UINT longest, HBITMAP* bitmap);
