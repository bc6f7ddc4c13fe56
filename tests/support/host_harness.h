// The plug-in's decode as a host calls it, on whichever build runs the test:
// natively _DPDecode over the recorded block memory (recorded_blocks.h), in
// the Windows build the real DLL with its imports routed through recorders
// (tests/dll). So one table of cases runs against both.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plugin/plugin_api.h"

namespace harness {

// What the decode asked of the platform since the last Reset().
struct Seen {
    std::vector<std::uint32_t> allocations;  // byte counts, in order
    std::vector<std::uint32_t> allocationFlags;  // the DLL's GlobalAlloc flags; none natively
    int frees = 0;                           // blocks the plug-in released itself
    int messages = 0;
    int liveBlocks = 0;                      // allocated and not released by the plug-in
    int openStreams = 0;                     // the DLL's streams not closed; 0 natively
};

// Forgets what was seen and every fault set.
void Reset();
// The n-th allocation (0-based) fails.
void FailAllocation(int index);
// Opening `path` again for its rows fails, as if it had gone meanwhile.
void FailReopen(const std::string& path);

int Decode(const std::string& path, DecodeRecord& record);
int GetInfo(InfoRecord& info);
Seen WhatWasSeen();
// The size of a block the plug-in allocated and still holds; 0 for none.
std::uint32_t LiveBlockSize(const void* block);
// UTF-8 text as code page 932 bytes, by the system's converter, so that
// tests state the plug-in's texts as text.
std::string Cp932(const char* utf8);
// Hands the blocks of a successful decode back, as a host does.
void ReleaseResult(const DecodeRecord& record);

}  // namespace harness
