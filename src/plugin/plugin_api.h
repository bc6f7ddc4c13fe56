// The records a host exchanges with the plug-in and the two functions it
// looks up by name. Records are owned by the host; all fields are 32-bit
// little-endian values, and in the 32-bit library pointers are 32 bits wide.
// The caller removes the arguments from the stack (cdecl).
#pragma once

#include <cstdint>

#if defined(_WIN32)
#define PLUGIN_CALL __cdecl
#else
#define PLUGIN_CALL
#endif

// Filled by _DPGetInfo; the texts are code page 932 constants of the library.
struct InfoRecord {
    std::uint32_t size;  // not examined
    std::uint32_t infoCode;
    const char* name;
    const char* fileTypeText;
    const char* extension;
    const char* copyright;
    const char* version;
    const char* description;
};

// Filled by _DPDecode. Each table holds imageCount addresses: the start of a
// picture's BITMAPINFO, and the start of its pixel rows (the bottom row).
struct DecodeRecord {
    std::uint32_t size;  // set by the host; must be kDecodeRecordSize
    std::uint32_t imageCode;
    std::uint32_t reservedA;
    std::uint32_t reservedB;
    std::uint32_t imageCount;
    void** headerTable;
    void** bitsTable;
};

constexpr std::uint32_t kDecodeRecordSize = 28;
constexpr std::uint32_t kInfoCode = 0x2002;
constexpr std::uint32_t kImageCode = 48;

#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(InfoRecord) == 32, "the host passes a 32-byte information record");
static_assert(sizeof(DecodeRecord) == kDecodeRecordSize, "the host passes a 28-byte decode record");
#endif

enum DecodeResult : int {
    DecodeFailed = 0,     // wrong record size, memory exhausted, file gone
    DecodeSucceeded = 1,  // the record points at blocks the host now owns
    DecodeNotEcg = 2,     // not an ECG picture, or cannot be opened
};

extern "C" {
int PLUGIN_CALL _DPDecode(const char* path, DecodeRecord* record);
int PLUGIN_CALL _DPGetInfo(InfoRecord* info);
}
