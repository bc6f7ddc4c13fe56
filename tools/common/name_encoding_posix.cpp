// Shift-JIS names on POSIX, converted by glibc's iconv (CP932: Shift-JIS as
// Japanese machines wrote it, with the NEC and IBM extensions).
#include <iconv.h>

#include <cstddef>

#include "name_encoding.h"
#include "platform/name_characters.h"

bool NamesAreBytes() { return true; }

bool ShiftJisAsUtf8(const std::string& name, std::string& utf8) {
    return ReadNameText(name, utf8) == NameText::ShiftJis;
}

NameText ReadNameText(const std::string& name, std::string& utf8) {
    if (IsUtf8(name.data(), name.size())) return NameText::Utf8;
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
