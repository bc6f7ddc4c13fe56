// _DPDecode: the decode bound to the Windows platform. Blocks come from
// GlobalAlloc(GPTR), fixed and zero-filled, so each handle is its address
// and the host can release them with GlobalFree.
#include <windows.h>

#include "decode.h"
#include "plugin_error.h"

namespace {

void* AllocateGlobal(std::uint32_t byteCount) { return GlobalAlloc(GPTR, byteCount); }

void ReleaseGlobal(void* block) { GlobalFree(static_cast<HGLOBAL>(block)); }

const DecodePlatform kWindowsPlatform = {AllocateGlobal, ReleaseGlobal, ShowPluginError};

}  // namespace

extern "C" int PLUGIN_CALL _DPDecode(const char* path, DecodeRecord* record) {
    return DecodeEcgFile(path, *record, kWindowsPlatform);
}
