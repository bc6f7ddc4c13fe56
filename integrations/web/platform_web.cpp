// The browser's platform: the page hands the decode bytes, never a name to
// open, so no file is ever opened here. Names follow the POSIX rules of the
// paths a browser gives for dropped files ('/' only, no lead bytes); which
// dropped file a name stands for is the page's lookup (palette_choice.js),
// in any ASCII case as on Linux.
#include <cerrno>

#include "eel/palette.h"
#include "platform/platform.h"

namespace {

bool NoLeadBytes(unsigned char) { return false; }

const NameRules kWebRules = {NoLeadBytes, false, '/', kPathBufferSize};

}  // namespace

const NameRules& BuildNameRules() { return kWebRules; }

OpenedFile OpenNamedFile(const char*) { return {nullptr, ENOENT}; }

void CloseNamedFile(std::FILE* stream) {
    if (stream != nullptr) std::fclose(stream);
}

void UseNameOfFileOpened(char*) {}

bool FollowLink(const char*, char*, std::size_t) { return false; }
