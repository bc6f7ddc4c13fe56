#include "shift_jis.h"

#include <windows.h>

#include <vector>

bool Utf8ToShiftJis(const std::string& utf8, std::string& sjis) {
    if (utf8.empty() || utf8.size() > 0x7FFFFFF) {
        sjis.clear();
        return utf8.empty();
    }
    const int length = static_cast<int>(utf8.size());
    const int wide = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), length, nullptr, 0);
    if (wide <= 0) return false;
    std::vector<wchar_t> text(static_cast<std::size_t>(wide));
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), length, text.data(), wide);
    BOOL lost = FALSE;
    const int bytes = WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, text.data(), wide, nullptr, 0, nullptr, &lost);
    if (bytes <= 0 || lost) return false;
    std::vector<char> out(static_cast<std::size_t>(bytes));
    WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, text.data(), wide, out.data(), bytes, nullptr, &lost);
    sjis.assign(out.data(), out.size());
    return !lost;
}
