// The decode of one picture, in the order the host relies on, with the
// platform's memory and message box passed in so that the same steps run in
// the library and in native tests. Result codes are those of _DPDecode.
#pragma once

#include <cstdint>

#include "plugin_api.h"

struct DecodePlatform {
    // A zero-filled block that stays in place, or nullptr.
    void* (*allocateZeroed)(std::uint32_t byteCount);
    void (*release)(void* block);
    // Shows `text` under the plug-in's caption; returns once it is closed.
    void (*showError)(const char* text);
};

// On DecodeSucceeded the three blocks belong to the caller; on any other
// result every block this call allocated has been released.
DecodeResult DecodeEcgFile(const char* path, DecodeRecord& record,
                           const DecodePlatform& platform);
