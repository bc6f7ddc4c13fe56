// The console seam on Windows: nothing is buffered, so each write reaches
// the system at once and a failure is known when it happens.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cerrno>

#include "console_wide.h"
#include "windows_error.h"

namespace {

HANDLE HandleOf(Stream stream) { return GetStdHandle(stream == Stream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE); }

int WriteBytes(HANDLE handle, const char* bytes, std::size_t length) {
    while (length > 0) {
        DWORD written = 0;
        const DWORD chunk = length > 0x10000 ? 0x10000 : static_cast<DWORD>(length);
        if (!WriteFile(handle, bytes, chunk, &written, nullptr)) return ErrnoFromWindows(GetLastError());
        if (written == 0) return EIO;
        bytes += written;
        length -= written;
    }
    return 0;
}

}  // namespace

std::wstring FromCodePage(unsigned codePage, const char* text) {
    if (text == nullptr) return L"(none)";
    const int length = MultiByteToWideChar(codePage, 0, text, -1, nullptr, 0);
    if (length <= 1) return std::wstring();
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(codePage, 0, text, -1, wide.data(), length);
    wide.resize(static_cast<std::size_t>(length - 1));  // without the NUL
    return wide;
}

int WriteWideText(Stream stream, const std::wstring& text) {
    if (text.empty()) return 0;
    const HANDLE handle = HandleOf(stream);
    const int length = static_cast<int>(text.size());
    DWORD mode = 0;
    if (GetConsoleMode(handle, &mode)) {
        DWORD written = 0;
        if (!WriteConsoleW(handle, text.data(), static_cast<DWORD>(length), &written, nullptr)) {
            return ErrnoFromWindows(GetLastError());
        }
        return 0;
    }
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return EILSEQ;
    std::string utf8(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), length, utf8.data(), bytes, nullptr, nullptr);
    return WriteBytes(handle, utf8.data(), utf8.size());
}

int WriteText(Stream stream, const std::string& text) { return WriteWideText(stream, FromAnsi(text)); }

int FlushText(Stream) { return 0; }

std::FILE* BinaryOutput() {
    // In text mode the C library would make each 0x0A byte of a picture
    // "\r\n".
    _setmode(_fileno(stdout), _O_BINARY);
    return stdout;
}
