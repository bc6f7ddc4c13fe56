// The host's side of the plug-in interface: the two records it passes, the
// two exports it looks up by name (cdecl, 32-bit), and their answers. Written
// from the host's point of view; nothing of the plug-in's code is included.
#pragma once

#include <cstdint>

struct InfoRecord {
    std::uint32_t size;
    std::uint32_t infoCode;
    const char* name;         // code page 932 texts owned by the plug-in
    const char* fileTypeText;
    const char* extension;
    const char* copyright;
    const char* version;
    const char* description;
};

struct DecodeRecord {
    std::uint32_t size;
    std::uint32_t imageCode;
    std::uint32_t reservedA;
    std::uint32_t reservedB;
    std::uint32_t imageCount;
    void** headerTable;  // per picture: its BITMAPINFO, in a global block
    void** bitsTable;    // per picture: its pixel rows
};

static_assert(sizeof(InfoRecord) == 32, "the plug-in fills a 32-byte record");
static_assert(sizeof(DecodeRecord) == 28, "the plug-in expects a 28-byte record");

using GetInfoFunction = int(__cdecl*)(InfoRecord*);
using DecodeFunction = int(__cdecl*)(const char* path, DecodeRecord*);

constexpr int kDecodeFailed = 0;
constexpr int kDecodeSucceeded = 1;
constexpr int kDecodeNotMine = 2;
