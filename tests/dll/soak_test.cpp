// Many decodes in one process, as a host browsing a folder of old disks
// makes them: good, truncated and bad files, and failing allocations. Every
// call is checked by PluginTest::Decode (no stream left open, no block left
// behind on failure); here the host also releases what it was handed, and
// the process's private memory must not grow with the number of calls.
#include "plugin_test.h"

// After windows.h, which plugin_test.h brings in.
#include <psapi.h>

namespace {

using fixture::Bytes;

// Committed private memory. Wine reports PrivateUsage as 0, PagefileUsage
// (the same quantity on Windows) truly.
SIZE_T PrivateBytes() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return counters.PagefileUsage;
}

class SoakTest : public PluginTest {};

TEST_F(SoakTest, TenThousandDecodesLeaveNothingBehind) {
    fixture::WriteFile(folder / "GOOD.ECG", fixture::Picture(64, 48));
    fixture::WriteFile(folder / "GOOD.EPL", fixture::EelPalette(16, 16, fixture::Words(256)));
    fixture::WriteFile(folder / "PLAIN.ECG", fixture::Picture(33, 17));  // colours from default.epl
    fixture::WriteFile(folder / "default.epl", fixture::ColourWords(fixture::Words(200)));
    fixture::WriteFile(folder / "SHORT.ECG", fixture::Picture(64, 64, 10));
    fixture::WriteFile(folder / "TAIL.ECG", fixture::TailBytes({300, 200}));
    fixture::WriteFile(folder / "HUGE.ECG", fixture::TailBytes({65535, 65535}));
    fixture::WriteFile(folder / "TINY.ECG", Bytes(10, 0x45));
    fixture::WriteFile(folder / "PAL.ECG", fixture::EelPalette(16, 16, fixture::Words(256)));
    struct Kind {
        const char* name;
        int result;
    } kinds[] = {{"GOOD.ECG", 1}, {"PLAIN.ECG", 1}, {"SHORT.ECG", 1}, {"TAIL.ECG", 1}, {"HUGE.ECG", 0},
                 {"TINY.ECG", 2}, {"PAL.ECG", 2},   {"GONE.ECG", 2}};
    const std::size_t kindCount = sizeof kinds / sizeof kinds[0];

    constexpr int kWarmUp = 1000;
    constexpr int kCalls = 10000;
    SIZE_T afterWarmUp = 0;
    int handedOver = 0;
    for (int call = 0; call < kCalls; ++call) {
        if (call == kWarmUp) afterWarmUp = PrivateBytes();
        const Kind& kind = kinds[static_cast<std::size_t>(call) % kindCount];
        // Every 13th call one of the three allocations fails.
        plugin.faults.failAllocation = call % 13 == 0 ? call / 13 % 3 : -1;
        const int expected = plugin.faults.failAllocation >= 0 && kind.result == 1 ? 0 : kind.result;
        ASSERT_EQ(Decode(folder / kind.name), expected) << kind.name << ", call " << call;
        handedOver += expected == 1;
    }
    const SIZE_T atEnd = PrivateBytes();
    EXPECT_GT(handedOver, kCalls / 3);
    ASSERT_GT(afterWarmUp, 0u) << "no memory figure from the system";
    // A leaked block per success would be megabytes; allow the heap's own slack.
    EXPECT_LT(atEnd, afterWarmUp + 1024 * 1024) << "private bytes grew from " << afterWarmUp << " to " << atEnd;
}

}  // namespace
