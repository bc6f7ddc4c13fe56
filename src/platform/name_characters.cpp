#include "name_characters.h"

#include <cstdint>

namespace {

// How many bytes a UTF-8 sequence with this lead byte has; 0 for none.
std::size_t SequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

}  // namespace

bool IsShiftJisPair(unsigned char lead, unsigned char trail) {
    const bool isLead = (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC);
    const bool isTrail = (trail >= 0x40 && trail <= 0x7E) || (trail >= 0x80 && trail <= 0xFC);
    return isLead && isTrail;
}

bool IsUtf8(const char* text, std::size_t length) {
    constexpr std::uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    std::size_t i = 0;
    while (i < length) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        const std::size_t bytes = SequenceLength(lead);
        if (bytes == 0 || bytes > length - i) return false;
        std::uint32_t code = bytes == 1 ? lead : lead & (0x7Fu >> bytes);
        for (std::size_t k = 1; k < bytes; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0u) != 0x80u) return false;
            code = code << 6 | (next & 0x3Fu);
        }
        if (code < kLeast[bytes] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += bytes;
    }
    return true;
}

std::size_t CharacterBytes(const char* text, std::size_t length, std::size_t at, bool utf8) {
    if (utf8 || at + 1 >= length) return 1;
    return IsShiftJisPair(static_cast<unsigned char>(text[at]), static_cast<unsigned char>(text[at + 1])) ? 2 : 1;
}
