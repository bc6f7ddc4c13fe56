// _DPDecode: the decode bound to the Windows platform. Blocks come from
// GlobalAlloc(GPTR), fixed and zero-filled, so each handle is its address
// and the host can release them with GlobalFree. The one place where the
// decode's reasons become the host's three result codes.
#include <windows.h>

#include <cstdint>

#include "decode.h"
#include "plugin_error.h"

namespace {

void* AllocateGlobal(std::uint32_t byteCount) { return GlobalAlloc(GPTR, byteCount); }

void ReleaseGlobal(void* block) { GlobalFree(static_cast<HGLOBAL>(block)); }

// GlobalAlloc takes any 32-bit count and answers for itself.
const DecodePlatform kWindowsPlatform = {AllocateGlobal, ReleaseGlobal, ShowPluginError, UINT32_MAX};

DecodeResult HostResultOf(DecodeStatus status) {
    switch (status) {
        case DecodeStatus::Decoded:
            return DecodeSucceeded;
        case DecodeStatus::NotEcg:
        case DecodeStatus::CannotOpen:
            return DecodeNotEcg;
        case DecodeStatus::WrongRecordSize:
        case DecodeStatus::TooLarge:
        case DecodeStatus::AllocationRefused:
        case DecodeStatus::PictureGone:
            return DecodeFailed;
    }
    return DecodeFailed;
}

}  // namespace

extern "C" int PLUGIN_CALL _DPDecode(const char* path, DecodeRecord* record) {
    return HostResultOf(DecodeEcgFile(path, *record, kWindowsPlatform).status);
}
