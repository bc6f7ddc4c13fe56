// The memory the result blocks live in, one definition per build: the
// Windows global heap in the plug-in (GlobalAlloc with GPTR, so a block's
// handle is its address and the host frees it), a recording allocator in
// the native tests.
#pragma once

#include <cstdint>

// A zero-filled block that stays in place, or nullptr.
void* AllocateBlock(std::uint32_t byteCount);
void ReleaseBlock(void* block);

// The largest block the allocator hands out at all: a bitmap block beyond
// it is refused as too large before it is asked for.
std::uint32_t LargestBlock();
