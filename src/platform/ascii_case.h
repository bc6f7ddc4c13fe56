// Comparing names and signatures the way the X680x0's files were written:
// only the 26 ASCII letters have a case, and only where they are
// characters of their own; every other byte, the second byte of a
// Shift-JIS pair among them (0x8A 0x47 is not 0x8A 0x67), must match
// exactly. Names are divided into characters by platform/name_characters.h.
#pragma once

#include <cstddef>

// Whether the first `count` bytes of `a` and `b` agree, ignoring ASCII case,
// stopping at a NUL both share, as the runtime's _strnicmp compares: byte
// by byte, for the four-character signatures of the files' tails.
bool SameIgnoringAsciiCase(const char* a, const char* b, std::size_t count);

// Whether the NUL-terminated names `a` and `b` agree, ignoring the case of
// ASCII letters that are characters of their own.
bool SameNameIgnoringAsciiCase(const char* a, const char* b);
