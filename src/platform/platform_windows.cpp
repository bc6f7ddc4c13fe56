// The Windows rules: the file system ignores case by itself, so a name
// opens exactly that file; the ANSI code page says which bytes lead.
#include <windows.h>

#include <cerrno>
#include <cstring>

#include "platform.h"

namespace {

bool IsWindowsLeadByte(unsigned char value) { return IsDBCSLeadByte(value) != FALSE; }

const NameRules kWindowsRules = {IsWindowsLeadByte, true, '\\', MAX_PATH};

}  // namespace

const NameRules& BuildNameRules() { return kWindowsRules; }

OpenedFile OpenNamedFile(const char* name) {
    std::FILE* stream = std::fopen(name, "rb");
    return {stream, stream == nullptr ? errno : 0};
}

void CloseNamedFile(std::FILE* stream) { std::fclose(stream); }

void UseNameOfFileOpened(char*) {}

bool FollowLink(const char*, char*, std::size_t) { return false; }
