// What a Windows error code means, for the tools' Windows pieces: as an
// errno value, so that the shared contracts give reasons as on every other
// build, and as the system's own text, in the system's language, for the
// codes no errno value says well (a DLL that will not load).
#pragma once

#include <windows.h>

#include <string>

// EIO for a code with no closer counterpart.
int ErrnoFromWindows(DWORD code);

// FormatMessage's text for `code` on one line: its line breaks become
// spaces, so no '\r' reaches a message. Some texts name the file they are
// about with an insert (ERROR_BAD_EXE_FORMAT: "%1 is not a valid Win32
// application."): each %1 becomes `subject`, the name the user gave; no
// other insert is expanded, so a text never reads arguments not passed.
std::wstring SystemErrorText(DWORD code, const std::wstring& subject);

// `message` with each insert %1 (also as %1!s!) replaced by `subject`;
// %10 and above are other inserts and stay as they are.
std::wstring WithFirstInsert(std::wstring message, const std::wstring& subject);

// The calling thread's last error.
inline std::wstring LastErrorText(const std::wstring& subject) { return SystemErrorText(GetLastError(), subject); }
