#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

#include "plugin/plugin_api.h"
#include "plugin/plugin_texts.h"

namespace {

// The texts converted from code page 932 by the C library, to compare with
// readable UTF-8 written in this file.
std::string FromCp932(const char* bytes) {
    iconv_t cd = iconv_open("UTF-8", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1)) return "<no CP932 converter>";
    // Four output bytes for each input byte is ample: a half-width katakana grows from one byte to
    // three.
    std::string in(bytes), out(in.size() * 4, '\0');
    char* src = in.data();
    char* dst = out.data();
    std::size_t srcLeft = in.size(), dstLeft = out.size();
    const std::size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    if (rc == static_cast<std::size_t>(-1)) return "<invalid CP932>";
    // iconv lowers dstLeft as it writes, so the remainder is the unused tail to cut off.
    out.resize(out.size() - dstLeft);
    return out;
}

TEST(GetInfo, FillsEveryFieldWhateverTheSize) {
    for (std::uint32_t size : {0u, 28u, 32u}) {
        InfoRecord info{};
        info.size = size;
        ASSERT_EQ(_DPGetInfo(&info), 1);
        EXPECT_EQ(info.size, size);
        EXPECT_EQ(info.infoCode, 0x2002u);
        EXPECT_STREQ(info.name, "X680x0 ECG loader");
        EXPECT_STREQ(info.fileTypeText, "X680x0 ECG (*.ECG)");
        EXPECT_STREQ(info.extension, "ECG");
        EXPECT_STREQ(info.version, ECG_EXPECTED_VERSION);
        EXPECT_EQ(FromCp932(info.description), "X680x0 EELのECGﾌｧｲﾙをﾛｰﾄﾞ");
        ASSERT_NE(info.copyright, nullptr);
        EXPECT_EQ(std::string(info.copyright).find('\n'), std::string::npos);
        EXPECT_NE(std::string(info.copyright).find("2026"), std::string::npos);
    }
}

TEST(GetInfo, MessageTextsAreTheCodePage932Bytes) {
    EXPECT_EQ(FromCp932(texts::kErrorCaption), "X680x0 ECG ローダアドイン");
    EXPECT_EQ(FromCp932(texts::kRecordSizeError),
              "このプラグインは 使用されているアプリケーションに対応していません\n"
              "プラグインの新しいバージョンを取得してください\n\n"
              "ｴﾗｰ:構造体のサイズが不正");
}

}  // namespace
