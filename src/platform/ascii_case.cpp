#include "ascii_case.h"

#include <cstring>

#include "name_characters.h"

namespace {

char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool SameIgnoringAsciiCase(const char* a, const char* b, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
        if (a[i] == '\0') return true;
    }
    return true;
}

bool SameNameIgnoringAsciiCase(const char* a, const char* b) {
    const std::size_t length = std::strlen(a);
    if (std::strlen(b) != length) return false;
    // Folding changes only ASCII letters, which keeps UTF-8 well-formed:
    // names that match are both UTF-8 or both not, so `a` tells how to read.
    const bool utf8 = IsUtf8(a, length);
    for (std::size_t i = 0; i < length;) {
        const std::size_t bytes = CharacterBytes(a, length, i, utf8);
        if (bytes == 1 ? FoldAscii(a[i]) != FoldAscii(b[i]) : std::memcmp(a + i, b + i, bytes) != 0) return false;
        i += bytes;
    }
    return true;
}
