#include <gtest/gtest.h>

#include <string>

#include "cp932.h"
#include "plugin_under_test.h"

namespace {

TEST(GetInfo, FillsTheRecordWithCodePage932Texts) {
    InfoRecord first{};
    for (std::uint32_t size : {0u, 28u, 32u}) {
        InfoRecord info{};
        info.size = size;
        ASSERT_EQ(PluginUnderTest::Get().info(&info), 1);
        EXPECT_EQ(info.size, size) << "the size field is the host's";
        EXPECT_EQ(info.infoCode, 0x2002u);
        EXPECT_STREQ(info.name, "X680x0 ECG loader");
        EXPECT_STREQ(info.fileTypeText, "X680x0 ECG (*.ECG)");
        EXPECT_STREQ(info.extension, "ECG");
        EXPECT_STREQ(info.version, ECG_EXPECTED_VERSION);
        EXPECT_EQ(std::string(info.description), Cp932(L"X680x0 EELのECGﾌｧｲﾙをﾛｰﾄﾞ"));
        ASSERT_NE(info.copyright, nullptr);
        EXPECT_NE(std::string(info.copyright).find("2026"), std::string::npos);
        if (size == 0) {
            first = info;
        } else {
            // Every call hands out the same constants.
            EXPECT_EQ(info.name, first.name);
            EXPECT_EQ(info.fileTypeText, first.fileTypeText);
            EXPECT_EQ(info.extension, first.extension);
            EXPECT_EQ(info.copyright, first.copyright);
            EXPECT_EQ(info.version, first.version);
            EXPECT_EQ(info.description, first.description);
        }
    }
    EXPECT_TRUE(PluginUnderTest::Get().log.messages.empty());
}

}  // namespace
