// What the plug-in asks of the platform, seen through its import table.
#include "cp932.h"
#include "plugin_test.h"

namespace {

class PlatformTest : public PluginTest {};

TEST_F(PlatformTest, WrongRecordSizeShowsTheMessageAndOpensNothing) {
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

TEST_F(PlatformTest, EachFailedAllocationReleasesTheEarlierBlocks) {
    const std::string path = folder / "CAT.ECG";
    fixture::WriteFile(path, fixture::Picture(16, 16));
    for (int fail = 0; fail < 3; ++fail) {
        plugin.faults.failAllocation = fail;
        EXPECT_EQ(Decode(path), 0) << "allocation " << fail;
        EXPECT_EQ(plugin.log.allocations.size(), static_cast<std::size_t>(fail + 1));
        EXPECT_EQ(plugin.log.frees, fail) << "allocation " << fail;
    }
}

TEST_F(PlatformTest, OversizedPictureFailsWithoutAWrappedBlock) {
    const std::string path = folder / "HUGE.ECG";
    fixture::WriteFile(path, fixture::TailBytes({65535, 65535}));
    EXPECT_EQ(Decode(path), 0);
    for (SIZE_T bytes : plugin.log.allocations) EXPECT_EQ(bytes, 4u) << "only the two tables may be asked for";
}

TEST_F(PlatformTest, PictureGoneBeforeItsRowsAreReadReleasesAllThreeBlocks) {
    const std::string path = folder / "CAT.ECG";
    fixture::WriteFile(path, fixture::Picture(8, 8));
    plugin.faults.failOpenPath = path;
    plugin.faults.failOpenOccurrence = 1;  // the probe's open succeeds, the reopen fails
    EXPECT_EQ(Decode(path), 0);
    EXPECT_EQ(plugin.log.allocations.size(), 3u);
    EXPECT_EQ(plugin.log.frees, 3);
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
