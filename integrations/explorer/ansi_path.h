// A wide path from the shell as the palette search takes it: in the ANSI
// code page, through the same file calls the plug-in uses. A path the code
// page cannot carry, one character at least, would name another file (or
// none) once converted, so it counts as no usable path: the picture is
// then read through its wide name and shown with the grey ramp.
#pragma once

#include <windows.h>

#include "eel/palette.h"

struct AnsiPath {
    bool usable = false;
    char text[kPathBufferSize] = {};
};

// `wide` in the ANSI code page when it converts back to exactly `wide` and
// fits the build's longest name (MAX_PATH) with its NUL.
AnsiPath ToAnsiPath(const wchar_t* wide);

// A full path ("C:\..." or "\\server\..."), as opposed to a bare name or a
// relative one, which a stream's Stat may give and the search cannot use.
bool IsFullPath(const wchar_t* path);

// The name `stream`'s Stat gives, as above, when it is a full path: what the
// palette search starts from for a picture handed over as a stream.
AnsiPath AnsiNameOfStream(IStream* stream);
