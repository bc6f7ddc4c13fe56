// The decode in the host's order, into the host's blocks: the record's size
// is checked, the file probed and its palette found, the header table, the
// bits table and the bitmap block allocated in that order, the bitmap
// header written, and the picture opened again for its rows, bottom-up. It
// says why it ended; only _DPDecode turns that into the host's 1, 2, 0.
#pragma once

#include <cstdint>

#include "decode/ecg_decode.h"
#include "plugin_api.h"

enum class BlockStatus {
    Decoded,            // the record points at three blocks the caller now owns
    NotEcg,             // the file's tail is not that of an ECG picture
    CannotOpen,         // the file cannot be opened
    WrongRecordSize,    // the record's size is not 28; the message was shown
    TooLarge,           // the bitmap block exceeds 32 bits or the allocator's limit
    AllocationRefused,  // the allocator returned no block
    PictureGone,        // the picture could not be opened again for its rows
};

// On Decoded the three blocks belong to the caller; on any other status
// every block this call allocated has been released.
BlockStatus DecodeToBlocks(const char* path, DecodeRecord& record);
