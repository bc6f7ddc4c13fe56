// The harness in the Windows build: the real DLL, loaded as a host loads
// it, with GlobalAlloc, GlobalFree, MessageBoxA, fopen and fclose routed
// through the recorders of plugin_under_test.h; code page 932 by Windows.
#include <windows.h>

#include "cp932.h"
#include "host_harness.h"
#include "plugin_under_test.h"

namespace harness {

void Reset() { PluginUnderTest::Get().Reset(); }

void FailAllocation(int index) { PluginUnderTest::Get().faults.failAllocation = index; }

void FailReopen(const std::string& path) {
    PlatformFaults& faults = PluginUnderTest::Get().faults;
    faults.failOpenPath = path;
    faults.failOpenOccurrence = 1;  // the probe's open succeeds, the reopen fails
}

int Decode(const std::string& path, DecodeRecord& record) {
    PluginUnderTest& plugin = PluginUnderTest::Get();
    plugin.log = PlatformLog{};
    return plugin.decode(path.c_str(), &record);
}

int GetInfo(InfoRecord& info) { return PluginUnderTest::Get().info(&info); }

std::uint32_t LiveBlockSize(const void* block) {
    const PlatformLog& log = PluginUnderTest::Get().log;
    const auto found = log.liveBlocks.find(static_cast<HGLOBAL>(const_cast<void*>(block)));
    return found == log.liveBlocks.end() ? 0 : static_cast<std::uint32_t>(found->second);
}

std::string Cp932(const char* utf8) {
    wchar_t wide[512];
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, -1, wide, 512) <= 0) return "<not UTF-8>";
    return ::Cp932(wide);
}

Seen WhatWasSeen() {
    const PlatformLog& log = PluginUnderTest::Get().log;
    Seen seen;
    for (SIZE_T bytes : log.allocations) seen.allocations.push_back(static_cast<std::uint32_t>(bytes));
    for (UINT flags : log.allocationFlags) seen.allocationFlags.push_back(flags);
    seen.openStreams = static_cast<int>(log.openFiles.size());
    seen.frees = log.frees;
    seen.messages = static_cast<int>(log.messages.size());
    seen.liveBlocks = static_cast<int>(log.liveBlocks.size());
    return seen;
}

void ReleaseResult(const DecodeRecord& record) { PluginUnderTest::ReleaseResult(record); }

}  // namespace harness
