// Names back into Shift-JIS (code page 932), the bytes an LZH archive
// stored: libarchive reads an LZH name only by decoding it, so it is
// decoded from Shift-JIS and encoded here again. One file a build: iconv
// where the C library has it, the system's code pages on Windows.
#pragma once

#include <string>

// `utf8` in Shift-JIS into `sjis`; false when some character has no
// Shift-JIS form or the conversion is not available.
bool Utf8ToShiftJis(const std::string& utf8, std::string& sjis);
