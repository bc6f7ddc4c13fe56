/*
 * Opens names through the C runtime and asks the system which bytes lead.
 */
#include "windows_files.h"

#include <windows.h>

#include <cerrno>

#include "platform.h"

bool IsWindowsLeadByte(unsigned char value) { return IsDBCSLeadByte(value) != FALSE; }

OpenedFile OpenNamedFile(const char* name) {
    std::FILE* stream = std::fopen(name, "rb");
    // errno is read only after a failure, as a successful fopen need not clear it.
    return {stream, stream == nullptr ? errno : 0};
}

void CloseNamedFile(std::FILE* stream) { std::fclose(stream); }

void UseNameOfFileOpened(char*) {}

bool FollowLink(const char*, char*, std::size_t) { return false; }
