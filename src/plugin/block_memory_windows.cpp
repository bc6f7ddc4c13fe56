#include <windows.h>

#include "block_memory.h"

void* AllocateBlock(std::uint32_t byteCount) { return GlobalAlloc(GPTR, byteCount); }

void ReleaseBlock(void* block) { GlobalFree(static_cast<HGLOBAL>(block)); }

// GlobalAlloc takes any 32-bit count and answers for itself.
std::uint32_t LargestBlock() { return UINT32_MAX; }
