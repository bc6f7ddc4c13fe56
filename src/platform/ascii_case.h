// Comparing names and signatures the way the X680x0's files were written:
// only the 26 ASCII letters have a case; every other byte, lead and trail
// bytes of code page 932 among them, must match exactly.
#pragma once

#include <cstddef>

// Whether the first `count` bytes of `a` and `b` agree, ignoring ASCII case,
// stopping at a NUL both share, as the runtime's _strnicmp compares.
bool SameIgnoringAsciiCase(const char* a, const char* b, std::size_t count);

// Whether the NUL-terminated names `a` and `b` agree, ignoring ASCII case.
bool SameNameIgnoringAsciiCase(const char* a, const char* b);
