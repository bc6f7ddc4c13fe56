// Paths as hosts pass them: ANSI code page 932 bytes, where the second byte
// of a double-byte character may be a backslash, and paths near and past
// the 260-byte buffer the plug-in builds its palette names in.
#include <cstring>

#include "plugin_test.h"

namespace {

using fixture::Bytes;

const std::vector<std::uint16_t> kCompanionWords = fixture::Words(256, 5);
const std::vector<std::uint16_t> kDefaultWords = fixture::Words(256, 900);

enum class Palette { Companion, Default, None, Other };

class AnsiPathTest : public PluginTest {
protected:
    void SetUp() override {
        PluginTest::SetUp();
        ASSERT_EQ(GetACP(), 932u) << "run under LC_CTYPE=ja_JP.UTF-8 (scripts/wine-run) so Wine's ANSI code page is 932";
    }

    // Which palette coloured the last decode, told by the whole table.
    Palette Source() const {
        if (std::memcmp(Block() + 40, Table(kCompanionWords).data(), 1024) == 0) return Palette::Companion;
        if (std::memcmp(Block() + 40, Table(kDefaultWords).data(), 1024) == 0) return Palette::Default;
        if (std::memcmp(Block() + 40, Bytes(1024, 0).data(), 1024) == 0) return Palette::None;
        return Palette::Other;
    }

    static Bytes Table(const std::vector<std::uint16_t>& words) {
        Bytes table;
        for (std::uint16_t word : words) {
            const std::uint32_t entry = fixture::Rgbquad(word);
            for (int shift = 0; shift < 32; shift += 8) table.push_back(static_cast<std::uint8_t>(entry >> shift));
        }
        return table;
    }

    // Whether the system can make a file this long a path names at all.
    static bool TryWrite(const std::string& path, const Bytes& bytes) {
        return fixture::TryWriteFile(path, bytes.data(), bytes.size()) == 0;
    }

    // Through the wide API with the \\?\ prefix, which is not held to
    // MAX_PATH, so folders longer than the plug-in's buffer can be made.
    static void MakeFolder(const std::string& path) {
        wchar_t wide[1024];
        const int length = MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, 1024);
        ASSERT_GT(length, 0) << path;
        ASSERT_TRUE(CreateDirectoryW((std::wstring(L"\\\\?\\") + wide).c_str(), nullptr)) << path;
    }
};

TEST_F(AnsiPathTest, DefaultPaletteFoundBesideDoubleByteNames) {
    struct Case {
        const char* what;
        const char* folder;  // below the test folder, "" for the folder itself
        const char* picture;
        const char* companion;  // nullptr: none
    } cases[] = {
        // 表 = 95 5C, ソ = 83 5C, 能 = 94 5C: each ends in a backslash byte.
        {"表.ECG", "", "\x95\x5C.ECG", nullptr},
        {"ソソ.ECG", "", "\x83\x5C\x83\x5C.ECG", nullptr},
        {"能.ECG", "", "\x94\x5C.ECG", nullptr},
        {"表 folder", "\x95\x5C", "CAT.ECG", nullptr},
        {"表\\能.ECG", "\x95\x5C", "\x94\x5C.ECG", nullptr},
        // Half-width katakana ｱｲｳ: bytes above 0x7F that open no pair.
        {"ｱｲｳ.ECG", "", "\xB1\xB2\xB3.ECG", nullptr},
        {"表.ECG with 表.EPL", "", "\x95\x5C.ECG", "\x95\x5C.EPL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fixture::TempFolder root;
        const std::string here = *c.folder ? root / c.folder : root.path();
        if (*c.folder) MakeFolder(here);
        const std::string picture = here + "\\" + c.picture;
        fixture::WriteFile(picture, fixture::Picture(4, 4));
        fixture::WriteFile(here + "\\default.epl", fixture::ColourWords(kDefaultWords));
        if (c.companion) fixture::WriteFile(here + "\\" + c.companion, fixture::EelPalette(16, 16, kCompanionWords));

        ASSERT_EQ(Decode(picture), 1);
        EXPECT_EQ(Source(), c.companion ? Palette::Companion : Palette::Default);
    }
}

TEST_F(AnsiPathTest, RelativeAndForwardSlashPaths) {
    fixture::WriteFile(folder / "CAT.ECG", fixture::Picture(4, 4));
    fixture::WriteFile(folder / "default.epl", fixture::ColourWords(kDefaultWords));

    std::string forward = folder / "CAT.ECG";
    for (char& ch : forward) ch = ch == '\\' ? '/' : ch;
    ASSERT_EQ(Decode(forward), 1);
    EXPECT_EQ(Source(), Palette::Default);

    char previous[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, previous);
    ASSERT_TRUE(SetCurrentDirectoryA(folder.path().c_str()));
    const int result = Decode("CAT.ECG");  // no separator: default.epl in the current folder
    const Palette source = result == 1 ? Source() : Palette::None;
    SetCurrentDirectoryA(previous);
    ASSERT_EQ(result, 1);
    EXPECT_EQ(source, Palette::Default);
}

TEST_F(AnsiPathTest, LongPathsPassOverNamesThatDoNotFit) {
    // A chain of folders below the test folder so the picture's path is
    // exactly `length` bytes; the last folder name takes the remainder.
    struct Case {
        std::size_t length;
        const char* extension;  // "" for a picture name without a dot
        Palette expected;
    } cases[] = {
        // The companion takes 259 bytes and its NUL: it just fits.
        {259, ".ECG", Palette::Companion},
        {260, ".ECG", Palette::Default},
        // Without a dot ".EPL" is appended: 255 + 4 fits, 256 + 4 does not.
        {255, "", Palette::Companion},
        {256, "", Palette::Default},
        // Past the buffer, in a folder short enough for default.epl.
        {275, ".ECG", Palette::Default},
        {275, "", Palette::Default},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.length) + " bytes, extension '" + c.extension + "'");
        fixture::TempFolder root;
        std::string here = root.path();
        // Folders of 100 bytes until the picture's name, "P" + padding +
        // extension, can make up the rest with at most 200 bytes.
        const std::string tail = std::string("\\P") + c.extension;
        while (c.length - here.size() > 200) {
            here += "\\" + std::string(100, 'f');
            MakeFolder(here);
        }
        const std::size_t padding = c.length - here.size() - tail.size();
        const std::string picture = here + "\\P" + std::string(padding, 'p') + c.extension;
        ASSERT_EQ(picture.size(), c.length);
        if (!TryWrite(picture, fixture::Picture(4, 4))) GTEST_SKIP() << "this system cannot make a path of " << c.length << " bytes";
        const std::string stem = picture.substr(0, picture.size() - std::strlen(c.extension));
        fixture::WriteFile(stem + ".EPL", fixture::EelPalette(16, 16, kCompanionWords));
        fixture::WriteFile(here + "\\default.epl", fixture::ColourWords(kDefaultWords));

        ASSERT_EQ(Decode(picture), 1);
        EXPECT_EQ(Source(), c.expected);
    }
}

TEST_F(AnsiPathTest, PathWhereNothingFitsIsBlack) {
    // The folder alone is longer than the buffer: neither name can be made.
    fixture::TempFolder root;
    std::string here = root.path();
    while (here.size() < 262) {
        here += "\\" + std::string(100, 'f');
        MakeFolder(here);
    }
    const std::string picture = here + "\\CAT.ECG";
    if (!TryWrite(picture, fixture::Picture(4, 4))) GTEST_SKIP() << "this system cannot make a path that long";
    fixture::WriteFile(here + "\\CAT.EPL", fixture::EelPalette(16, 16, kCompanionWords));
    fixture::WriteFile(here + "\\default.epl", fixture::ColourWords(kDefaultWords));
    ASSERT_EQ(Decode(picture), 1);
    EXPECT_EQ(Source(), Palette::None);
    EXPECT_EQ(plugin.log.opened.size(), 2u) << "only the picture, twice";
}

}  // namespace
