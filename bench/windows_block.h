// What the Windows benchmark programs share: blocks as the plug-in's host
// gets them (GlobalAlloc with GPTR, released with GlobalFree), and the
// process's peak memory.
#pragma once

#include <windows.h>
#include <psapi.h>

#include <cstdint>

namespace bench {

inline void* AllocateGlobal(std::uint32_t bytes) { return GlobalAlloc(GPTR, bytes); }
inline void ReleaseGlobal(void* block) { GlobalFree(static_cast<HGLOBAL>(block)); }

// PeakWorkingSetSize in KiB, or -1 when the system does not say.
inline long PeakKib() {
    PROCESS_MEMORY_COUNTERS counters{};
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return -1;
    return static_cast<long>(counters.PeakWorkingSetSize / 1024);
}

}  // namespace bench
