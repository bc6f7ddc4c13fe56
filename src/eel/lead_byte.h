// Whether a byte opens a double-byte character in the system's ANSI code page.
// In code page 932 the second byte of such a character can be 0x5C, the
// backslash, so path scans must step over whole characters. The Windows build
// asks the system; the portable build knows no lead bytes (UTF-8 never puts
// 0x5C inside a character).
#pragma once

bool IsAnsiLeadByte(unsigned char value);
