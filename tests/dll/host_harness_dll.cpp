// The harness in the Windows build: the real DLL, loaded as a host loads
// it, with GlobalAlloc, GlobalFree, MessageBoxA and fopen routed through the
// recorders of plugin_under_test.h.
#include <windows.h>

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

Seen WhatWasSeen() {
    const PlatformLog& log = PluginUnderTest::Get().log;
    Seen seen;
    for (SIZE_T bytes : log.allocations) seen.allocations.push_back(static_cast<std::uint32_t>(bytes));
    seen.frees = log.frees;
    seen.messages = static_cast<int>(log.messages.size());
    seen.liveBlocks = static_cast<int>(log.liveBlocks.size());
    return seen;
}

void ReleaseResult(const DecodeRecord& record) { PluginUnderTest::ReleaseResult(record); }

}  // namespace harness
