// The system's own text for an error code, in the system's language, as
// FormatMessage gives it. Some texts name the file they are about with an
// insert (ERROR_BAD_EXE_FORMAT: "%1 is not a valid Win32 application."):
// each %1 becomes `subject`, the name the user gave; no other insert is
// expanded, so a text never reads arguments that were not passed.
#pragma once

#include <windows.h>

#include <string>

std::wstring SystemErrorText(DWORD code, const std::wstring& subject);

// `message` with each insert %1 (also as %1!s!) replaced by `subject`;
// %10 and above are other inserts and stay as they are.
std::wstring WithFirstInsert(std::wstring message, const std::wstring& subject);

// The calling thread's last error.
inline std::wstring LastErrorText(const std::wstring& subject) { return SystemErrorText(GetLastError(), subject); }
