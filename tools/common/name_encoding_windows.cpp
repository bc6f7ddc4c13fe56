// On Windows every name of a file is the system's text: none is Shift-JIS
// bytes. Names inside containers are bytes, read through the system's own
// converters (code page 932 is Shift-JIS as Japanese Windows writes it).
#include <windows.h>

#include "name_encoding.h"

namespace {

// `text` in code page `page` as UTF-16; false when it is not whole text of it.
bool Widen(UINT page, const std::string& text, std::wstring& wide) {
    if (text.empty()) return true;
    const int size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
    if (length <= 0) return false;
    wide.assign(static_cast<std::size_t>(length), L'\0');
    return MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, text.data(), size, &wide[0], length) == length;
}

}  // namespace

bool NamesAreBytes() { return false; }

bool ShiftJisAsUtf8(const std::string&, std::string&) { return false; }

NameText ReadNameText(const std::string& name, std::string& utf8) {
    std::wstring wide;
    if (Widen(CP_UTF8, name, wide)) return NameText::Utf8;
    if (!Widen(932, name, wide)) return NameText::Neither;
    const int units = static_cast<int>(wide.size());
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, nullptr, 0, nullptr, nullptr);
    if (length <= 0) return NameText::Neither;
    utf8.assign(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, &utf8[0], length, nullptr, nullptr);
    return NameText::ShiftJis;
}
