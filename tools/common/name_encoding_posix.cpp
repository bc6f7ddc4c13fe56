// Shift-JIS names on POSIX, converted by glibc's iconv (CP932: Shift-JIS as
// Japanese machines wrote it, with the NEC and IBM extensions).
#include <iconv.h>

#include <cstddef>
#include <cstdint>

#include "name_encoding.h"

namespace {

// How many bytes a UTF-8 sequence with this lead byte has; 0 for none.
std::size_t SequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// Well-formed UTF-8: no stray continuation byte, no overlong form, no
// surrogate, nothing past U+10FFFF.
bool IsUtf8(const std::string& text) {
    constexpr std::uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = SequenceLength(lead);
        if (length == 0 || i + length > text.size()) return false;
        std::uint32_t code = length == 1 ? lead : lead & (0x7Fu >> length);
        for (std::size_t k = 1; k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0u) != 0x80u) return false;
            code = code << 6 | (next & 0x3Fu);
        }
        if (code < kLeast[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += length;
    }
    return true;
}

}  // namespace

bool NamesAreBytes() { return true; }

bool ShiftJisAsUtf8(const std::string& name, std::string& utf8) {
    return ReadNameText(name, utf8) == NameText::ShiftJis;
}

NameText ReadNameText(const std::string& name, std::string& utf8) {
    if (IsUtf8(name)) return NameText::Utf8;
    const iconv_t converter = iconv_open("UTF-8", "CP932");
    if (converter == reinterpret_cast<iconv_t>(-1)) return NameText::Neither;
    std::string in = name;
    std::string out(name.size() * 3 + 4, '\0');  // no character grows more than threefold
    char* from = &in[0];
    std::size_t fromLeft = in.size();
    char* to = &out[0];
    std::size_t toLeft = out.size();
    const bool whole = iconv(converter, &from, &fromLeft, &to, &toLeft) != static_cast<std::size_t>(-1) &&
                       fromLeft == 0;
    iconv_close(converter);
    if (!whole) return NameText::Neither;
    out.resize(out.size() - toLeft);
    utf8 = out;
    return NameText::ShiftJis;
}
