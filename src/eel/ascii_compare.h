// Four-character signature comparison that ignores ASCII case, as the
// runtime's _strnicmp does; portable so the probe builds natively too.
#pragma once

#include <cstddef>

#ifdef _WIN32
#include <string.h>
inline bool SameIgnoringCase(const char* a, const char* b, std::size_t count) {
    return _strnicmp(a, b, count) == 0;
}
#else
#include <strings.h>
inline bool SameIgnoringCase(const char* a, const char* b, std::size_t count) {
    return strncasecmp(a, b, count) == 0;
}
#endif
