#include <gtest/gtest.h>

#include "plugin_under_test.h"

namespace {

// Calls function(argument) and returns how many bytes of arguments the
// callee took off the stack: 0 when the caller removes them (cdecl), 4 when
// the callee does (stdcall).
int BytesRemovedByCallee(void* function, void* argument) {
    int removed;
    asm volatile(
        "movl %%esp, %%edi\n\t"
        "pushl %%edx\n\t"
        "call *%%ecx\n\t"
        "movl %%edi, %%eax\n\t"
        "subl %%esp, %%eax\n\t"  // 4 left on the stack by a cdecl callee
        "movl %%edi, %%esp\n\t"
        "negl %%eax\n\t"
        "addl $4, %%eax\n\t"
        : "=a"(removed), "+c"(function), "+d"(argument)
        :
        : "edi", "cc", "memory");
    return removed;
}

TEST(Exports, BothFunctionsByNameAndOrdinal) {
    PluginUnderTest& plugin = PluginUnderTest::Get();
    ASSERT_NE(plugin.module(), nullptr);
    ASSERT_NE(plugin.decode, nullptr);
    ASSERT_NE(plugin.info, nullptr);
    EXPECT_EQ(reinterpret_cast<void*>(plugin.decode), ExportAddress(plugin.module(), MAKEINTRESOURCEA(1)));
    EXPECT_EQ(reinterpret_cast<void*>(plugin.info), ExportAddress(plugin.module(), MAKEINTRESOURCEA(2)));
    EXPECT_EQ(ExportAddress(plugin.module(), MAKEINTRESOURCEA(3)), nullptr);
    // Undecorated and doubly decorated names are not the host's names.
    EXPECT_EQ(ExportAddress(plugin.module(), "DPDecode"), nullptr);
    EXPECT_EQ(ExportAddress(plugin.module(), "__DPDecode"), nullptr);
}

TEST(Exports, CallerRemovesTheArguments) {
    InfoRecord info{};
    EXPECT_EQ(BytesRemovedByCallee(reinterpret_cast<void*>(PluginUnderTest::Get().info), &info), 0);
    EXPECT_EQ(info.infoCode, 0x2002u) << "the call really reached _DPGetInfo";
    // The same probe tells a callee-cleans function apart, so it can fail.
    using StdcallFunction = DWORD(WINAPI*)(LPVOID);
    const auto stdcallExport = reinterpret_cast<StdcallFunction>(
        ExportAddress(GetModuleHandleA("kernel32.dll"), "GetProcessVersion"));
    EXPECT_EQ(BytesRemovedByCallee(reinterpret_cast<void*>(stdcallExport), nullptr), 4);
}

}  // namespace
