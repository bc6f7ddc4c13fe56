// Text for the user. Byte strings (the plug-in's code page 932 texts, ANSI
// file names) are turned into UTF-16 first, then written to a console as
// wide text, or, when the stream is a file or a pipe, as UTF-8.
#pragma once

#include <string>

std::wstring FromCodePage(unsigned codePage, const char* text);

// A file name as the program got it, in the ANSI code page.
inline std::wstring FromAnsi(const std::string& text) { return FromCodePage(0, text.c_str()); }

void Print(const std::wstring& line);       // to stdout, with a line end
void PrintError(const std::wstring& line);  // to stderr, with a line end
