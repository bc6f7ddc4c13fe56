// The Windows rules as ecgconv.exe needs them. Its manifest makes UTF-8 its
// ANSI code page, where a name of MAX_PATH UTF-16 units may take three
// bytes for each: the longest name is counted in those bytes, so a palette
// beside a picture whose name Windows accepts is always looked for. Names
// open exactly as the plug-in opens them, and lead bytes are the code
// page's (none in UTF-8; a system that ignores the manifest keeps its own
// code page, and then the plug-in's rules in full). The file calls are the
// plug-in's own (src/platform/windows_files.cpp); the plug-in keeps its own
// rules (platform_windows.cpp): it runs in its host's code page.
#include <windows.h>

#include "platform/platform.h"
#include "platform/windows_files.h"

namespace {

NameRules ConverterRules() {
    const std::size_t longest = GetACP() == CP_UTF8 ? MAX_PATH * 3 : MAX_PATH;
    return {IsWindowsLeadByte, true, '\\', longest};
}

}  // namespace

const NameRules& BuildNameRules() {
    static const NameRules rules = ConverterRules();
    return rules;
}

// Windows matches names in any case itself: no folder is listed.
void KeepFolderListings() {}
