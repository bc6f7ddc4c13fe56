// Readable text turned into code page 932 bytes by the system's own
// converter, so the tests state the plug-in's texts as text, not bytes.
#pragma once

#include <windows.h>

#include <string>

inline std::string Cp932(const wchar_t* text) {
    char bytes[512];
    BOOL lossy = FALSE;
    const int length = WideCharToMultiByte(932, 0, text, -1, bytes, sizeof bytes, nullptr, &lossy);
    if (length <= 0 || lossy) return "<not representable in code page 932>";
    return std::string(bytes, static_cast<std::size_t>(length - 1));
}
