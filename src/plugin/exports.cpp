// _DPDecode: the one place where the decode's reasons become the host's
// three result codes.
#include "block_decode.h"

namespace {

DecodeResult HostResultOf(BlockStatus status) {
    switch (status) {
        case BlockStatus::Decoded:
            return DecodeSucceeded;
        case BlockStatus::NotEcg:
        case BlockStatus::CannotOpen:
            return DecodeNotEcg;
        case BlockStatus::WrongRecordSize:
        case BlockStatus::TooLarge:
        case BlockStatus::AllocationRefused:
        case BlockStatus::PictureGone:
            return DecodeFailed;
    }
    return DecodeFailed;
}

}  // namespace

extern "C" int PLUGIN_CALL _DPDecode(const char* path, DecodeRecord* record) {
    return HostResultOf(DecodeToBlocks(path, *record));
}
