// Wide text for the Windows tools, under console.h: byte strings (the
// plug-in's code page 932 texts, ANSI file names) are turned into UTF-16
// first, then written to a console as wide text, or, when the stream is a
// file or a pipe, as UTF-8.
#pragma once

#include <string>

#include "console.h"

std::wstring FromCodePage(unsigned codePage, const char* text);

// A file name as the program got it, in the ANSI code page.
inline std::wstring FromAnsi(const std::string& text) { return FromCodePage(0, text.c_str()); }

// Writes `text` as it is; 0, or the system's reason (errno value).
int WriteWideText(Stream stream, const std::wstring& text);
