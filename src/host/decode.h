// The decode of one picture, in the order the host relies on, with the
// platform's memory and message box passed in so that the same steps run in
// the library, the tools and the native tests. It says why it ended and
// which palette it used; only _DPDecode turns that into the host's 1, 2, 0.
#pragma once

#include <cstdint>

#include "eel/palette.h"
#include "plugin_api.h"

struct DecodePlatform {
    // A zero-filled block that stays in place, or nullptr.
    void* (*allocateZeroed)(std::uint32_t byteCount);
    void (*release)(void* block);
    // Shows `text` under the plug-in's caption; returns once it is closed.
    void (*showError)(const char* text);
    // The largest block the allocator hands out at all; a bitmap block
    // beyond it is refused as too large before it is asked for.
    std::uint32_t largestBlock;
};

enum class DecodeStatus {
    Decoded,            // the record points at three blocks the caller now owns
    NotEcg,             // the file's tail is not that of an ECG picture
    CannotOpen,         // the file cannot be opened; systemError says why
    WrongRecordSize,    // the record's size is not 28; the message was shown
    TooLarge,           // the bitmap block exceeds 32 bits or the allocator's limit
    AllocationRefused,  // the allocator returned no block
    PictureGone,        // the picture could not be opened again for its rows
};

struct DecodeReport {
    DecodeStatus status = DecodeStatus::NotEcg;
    int systemError = 0;        // CannotOpen and PictureGone: the errno value
    std::uint16_t width = 0;    // as the picture's tail says, once it was
    std::uint16_t height = 0;   // found to be a picture
    std::uint64_t bytesRead = 0;  // Decoded: the bytes the rows got from the file
    PaletteFound palette;       // which file coloured the picture
};

// On Decoded the three blocks belong to the caller; on any other status
// every block this call allocated has been released.
DecodeReport DecodeEcgFile(const char* path, DecodeRecord& record, const DecodePlatform& platform);
