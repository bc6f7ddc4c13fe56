// How a message shows a name that holds control characters (a newline, a
// tab, ESC): as `ls -b` (--quoting-style=escape) shows it, so that one
// message stays one line and no name can move the cursor or forge a line.
// A line with no control character is left byte for byte as it is (raw
// Shift-JIS names, whose second byte may be a backslash, among them).
#pragma once

#include <string>

// `line` with each control byte (below 0x20, and 0x7F) written as \n, \t,
// \r, \a, \b, \f, \v or a three-digit octal \ooo, and each backslash
// doubled (so the escapes read back unambiguously); `line` itself when it
// holds no control byte.
std::string ShownText(const std::string& line);
