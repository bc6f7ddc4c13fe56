/*
 * Converts byte strings to UTF-16 and writes lines in a form that suits the stream's target. Print
 * and PrintError differ only in the standard stream they name to WriteLine, which adds the line
 * end and picks the encoding.
 */
#include "console_text.h"

#include <windows.h>

namespace {

void WriteLine(DWORD stream, std::wstring line) {
    line += L"\n";
    const HANDLE handle = GetStdHandle(stream);
    const int length = static_cast<int>(line.size());
    DWORD mode = 0;
    DWORD written = 0;
    // GetConsoleMode succeeds just for a console, so its failure sends files and pipes on to
    // UTF-8.
    if (GetConsoleMode(handle, &mode)) {
        WriteConsoleW(handle, line.data(), static_cast<DWORD>(length), &written, nullptr);
        return;
    }
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, line.data(), length, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, line.data(), length, utf8.data(), bytes, nullptr, nullptr);
    WriteFile(handle, utf8.data(), static_cast<DWORD>(bytes), &written, nullptr);
}

}  // namespace

std::wstring FromCodePage(unsigned codePage, const char* text) {
    if (text == nullptr) return L"(none)";
    const int length = MultiByteToWideChar(codePage, 0, text, -1, nullptr, 0);
    // The length counts the closing NUL: "abc" gives 4, cut to 3 below. 1 is an empty text and 0 a
    // failed conversion; both come back empty.
    if (length <= 1) return std::wstring();
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(codePage, 0, text, -1, wide.data(), length);
    wide.resize(static_cast<std::size_t>(length - 1));  // without the NUL
    return wide;
}

void Print(const std::wstring& line) { WriteLine(STD_OUTPUT_HANDLE, line); }

void PrintError(const std::wstring& line) { WriteLine(STD_ERROR_HANDLE, line); }
