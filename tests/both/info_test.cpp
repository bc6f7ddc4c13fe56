// What _DPGetInfo hands a host, run natively and against the real DLL
// alike (host_harness.h): every field of any host's record, the texts as
// code page 932 bytes, the same constants on every call, no message.
#include <gtest/gtest.h>

#include <string>

#include "host_harness.h"

namespace {

TEST(GetInfo, FillsTheRecordWithTheSameCodePage932TextsWhateverItsSize) {
    harness::Reset();
    InfoRecord first{};
    for (std::uint32_t size : {0u, 28u, 32u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(size);
        InfoRecord info{};
        info.size = size;
        ASSERT_EQ(harness::GetInfo(info), 1);
        EXPECT_EQ(info.size, size) << "the size field is the host's";
        EXPECT_EQ(info.infoCode, 0x2002u);
        EXPECT_STREQ(info.name, "X680x0 ECG loader");
        EXPECT_STREQ(info.fileTypeText, "X680x0 ECG (*.ECG)");
        EXPECT_STREQ(info.extension, "ECG");
        EXPECT_STREQ(info.version, "0.20");
        ASSERT_NE(info.description, nullptr);
        EXPECT_EQ(std::string(info.description), harness::Cp932("X680x0 EELのECGﾌｧｲﾙをﾛｰﾄﾞ"));
        ASSERT_NE(info.copyright, nullptr);
        EXPECT_EQ(std::string(info.copyright).find('\n'), std::string::npos);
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
    EXPECT_EQ(harness::WhatWasSeen().messages, 0);
    EXPECT_TRUE(harness::WhatWasSeen().allocations.empty());
}

}  // namespace
