// The errno value that says in the C library's words what a Windows error
// code means, for the converter's seams on Windows, whose contracts give
// reasons as errno values so that messages read as on every other build.
#pragma once

#include <windows.h>

// EIO for a code with no closer counterpart.
int ErrnoFromWindows(DWORD code);
