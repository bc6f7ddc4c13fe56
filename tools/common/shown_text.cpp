#include "shown_text.h"

#include <algorithm>

namespace {

bool IsControl(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
}

// The letter of a C escape, or '\0' when the byte has none.
char EscapeLetter(char c) {
    switch (c) {
        case '\n': return 'n';
        case '\t': return 't';
        case '\r': return 'r';
        case '\a': return 'a';
        case '\b': return 'b';
        case '\f': return 'f';
        case '\v': return 'v';
        case '\\': return '\\';
        default: return '\0';
    }
}

}  // namespace

std::string ShownText(const std::string& line) {
    if (std::none_of(line.begin(), line.end(), IsControl)) return line;
    std::string shown;
    for (const char c : line) {
        const char letter = EscapeLetter(c);
        if (letter != '\0') {
            shown += '\\';
            shown += letter;
        } else if (IsControl(c)) {
            const auto byte = static_cast<unsigned char>(c);
            shown += '\\';
            shown += static_cast<char>('0' + (byte >> 6));
            shown += static_cast<char>('0' + ((byte >> 3) & 7));
            shown += static_cast<char>('0' + (byte & 7));
        } else {
            shown += c;
        }
    }
    return shown;
}
