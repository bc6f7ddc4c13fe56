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
    int frees = 0;                           // blocks the plug-in released itself
    int messages = 0;
    int liveBlocks = 0;                      // allocated and not released by the plug-in
};

// Forgets what was seen and every fault set.
void Reset();
// The n-th allocation (0-based) fails.
void FailAllocation(int index);
// Opening `path` again for its rows fails, as if it had gone meanwhile.
void FailReopen(const std::string& path);

int Decode(const std::string& path, DecodeRecord& record);
Seen WhatWasSeen();
// Hands the blocks of a successful decode back, as a host does.
void ReleaseResult(const DecodeRecord& record);

}  // namespace harness
