#include <gtest/gtest.h>

#include "plugin_under_test.h"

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
