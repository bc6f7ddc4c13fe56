// What the plug-in asks of the platform, seen through its import table:
// the message box as shown, and the files opened. How a decode fails is
// tested on both builds alike (tests/both).
#include "cp932.h"
#include "plugin_test.h"

namespace {

class PlatformTest : public PluginTest {};

TEST_F(PlatformTest, WrongRecordSizeShowsTheMessageInItsOwnWordsAndOpensNothing) {
    const std::string path = folder / "CAT.ECG";
    fixture::WriteFile(path, fixture::Picture(4, 4));
    for (std::uint32_t size : {0u, 27u, 32u}) {
        EXPECT_EQ(Decode(path, size), 0) << size;
        ASSERT_EQ(plugin.log.messages.size(), 1u) << size;
        const MessageSeen& m = plugin.log.messages[0];
        EXPECT_EQ(m.owner, nullptr);
        EXPECT_EQ(m.flags, static_cast<UINT>(MB_OK));
        EXPECT_EQ(m.caption, Cp932(L"X680x0 ECG ローダアドイン"));
        EXPECT_EQ(m.text, Cp932(L"このプラグインは 使用されているアプリケーションに対応していません\n"
                                L"プラグインの新しいバージョンを取得してください\n\n"
                                L"ｴﾗｰ:構造体のサイズが不正"));
        EXPECT_TRUE(plugin.log.opened.empty()) << "no file is opened for a wrong record";
        EXPECT_TRUE(plugin.log.allocations.empty());
        EXPECT_EQ(record.imageCode, 0u) << "the record is left alone";
        EXPECT_EQ(record.headerTable, nullptr);
    }
}

TEST_F(PlatformTest, OpensEachFileReadOnlyAndClosesItOnEveryPath) {
    fixture::WriteFile(folder / "CAT.ECG", fixture::Picture(4, 4));
    fixture::WriteFile(folder / "CAT.EPL", fixture::EelPalette(16, 16, fixture::Words(256)));
    fixture::WriteFile(folder / "DOG.ECG", fixture::Picture(4, 4));
    fixture::WriteFile(folder / "default.epl", fixture::ColourWords(fixture::Words(256)));
    fixture::WriteFile(folder / "NOTE.TXT", fixture::Bytes(100, 'x'));
    struct Case {
        const char* name;
        int result;
        std::vector<std::string> opens;  // file names in the order opened
    } cases[] = {
        // picture probe, companion probe and read, picture rows
        {"CAT.ECG", 1, {"CAT.ECG", "CAT.EPL", "CAT.EPL", "CAT.ECG"}},
        // the companion is missing: default.epl is probed and read
        {"DOG.ECG", 1, {"DOG.ECG", "DOG.EPL", "default.epl", "default.epl", "DOG.ECG"}},
        {"NOTE.TXT", 2, {"NOTE.TXT"}},
        {"GONE.ECG", 2, {"GONE.ECG"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Decode(folder / c.name), c.result) << c.name;
        std::vector<std::string> expected;
        for (const std::string& name : c.opens) expected.push_back(folder / name);
        EXPECT_EQ(plugin.log.opened, expected) << c.name;
        for (const std::string& mode : plugin.log.openModes) EXPECT_EQ(mode, "rb") << c.name;
    }
}

}  // namespace
