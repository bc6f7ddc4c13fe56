/*
 * Compares byte by byte after folding A to Z, so the result depends on no locale.
 */
#include "ascii_case.h"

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
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        if (FoldAscii(*a) != FoldAscii(*b)) return false;
    }
    // At least one name has ended here; they agree only if both have: "ab" and "abc" differ.
    return *a == *b;
}
