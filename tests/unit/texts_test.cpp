// The message box's texts as the plug-in stores them, read back by the C
// library's converter. (What _DPGetInfo hands over: tests/both/info_test.cpp;
// the message as the DLL shows it: tests/dll/platform_test.cpp.)
#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

#include "plugin/plugin_texts.h"

namespace {

// The texts converted from code page 932 by the C library, to compare with
// readable UTF-8 written in this file.
std::string FromCp932(const char* bytes) {
    iconv_t cd = iconv_open("UTF-8", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1)) return "<no CP932 converter>";
    std::string in(bytes), out(in.size() * 4, '\0');
    char* src = in.data();
    char* dst = out.data();
    std::size_t srcLeft = in.size(), dstLeft = out.size();
    const std::size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    if (rc == static_cast<std::size_t>(-1)) return "<invalid CP932>";
    out.resize(out.size() - dstLeft);
    return out;
}

TEST(PluginTexts, MessageTextsAreTheCodePage932Bytes) {
    EXPECT_EQ(FromCp932(texts::kErrorCaption), "X680x0 ECG ローダアドイン");
    EXPECT_EQ(FromCp932(texts::kRecordSizeError),
              "このプラグインは 使用されているアプリケーションに対応していません\n"
              "プラグインの新しいバージョンを取得してください\n\n"
              "ｴﾗｰ:構造体のサイズが不正");
}

}  // namespace
