// The Windows rules of the plug-in, its host program and the thumbnail
// handler: names in the host's ANSI code page, at most MAX_PATH bytes; the
// file calls are windows_files.cpp's.
#include <windows.h>

#include "platform.h"
#include "windows_files.h"

namespace {

const NameRules kWindowsRules = {IsWindowsLeadByte, true, '\\', MAX_PATH};

}  // namespace

const NameRules& BuildNameRules() { return kWindowsRules; }
