// The POSIX build's rules for which file a name opens and which palette
// colours a picture, on real files in a temporary folder: copies of X680x0
// disks arrive in any letter case, with raw Shift-JIS names, long paths and
// links, and folders or FIFOs may be named like palettes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "eel/palette.h"
#include "platform/platform.h"
#include "eel_model.h"
#include "fixture_gtest.h"

namespace {

using fixture::Bytes;

// A palette whose colours say which file they came from.
Bytes MarkedPalette(std::uint16_t mark) { return fixture::ColourWords(std::vector<std::uint16_t>(256, mark)); }

// Turns a palette back into its mark by comparing entry 0 with the model's colour for each
// candidate. The marks go into the files shifted left by one, so mark 2 is stored as the word 4,
// and the same shift is needed here. 0 means that entry 0 matches no mark from 1 to 63.
std::uint16_t MarkOf(const ColourTable& table) {
    const ColourEntry e = table.entries[0];
    for (std::uint16_t mark = 1; mark < 64; ++mark) {
        const ColourEntry m = model::Colour(static_cast<std::uint16_t>(mark << 1));
        if (e.blue == m.blue && e.green == m.green && e.red == m.red) return mark;
    }
    return 0;
}

struct Found {
    PaletteOrigin origin;
    std::string name;  // relative to the folder
    std::uint16_t mark;
};

// Runs the search for one picture and gathers what it reported and what it loaded. The table
// starts zeroed, so that no stray bytes can pass for a mark.
Found FindFor(const fixture::TempFolder& folder, const std::string& picture) {
    ColourTable table{};
    PaletteFound found;
    FindCompanionPalette((folder / picture).c_str(), table, found);
    std::string name = found.name;
    // rfind from position 0 only asks whether the name begins with the folder. An empty name, as
    // when no palette was found, passes through unchanged.
    if (name.rfind(folder.path() + "/", 0) == 0) name = name.substr(folder.path().size() + 1);
    return {found.origin, name, MarkOf(table)};
}

TEST(PosixRules, PaletteFoundInAnyCaseAndNeverAFolderOrFifo) {
    const struct {
        const char* what;
        std::vector<std::string> palettes;  // given marks 1, 2, ... in this order
        std::vector<std::string> folders;
        std::vector<std::string> fifos;
        const char* picture;
        PaletteOrigin origin;
        const char* expectedName;
        std::uint16_t expectedMark;
    } cases[] = {
        {"exact companion", {"CAT.EPL"}, {}, {}, "CAT.ECG", PaletteOrigin::Companion, "CAT.EPL", 1},
        {"lower-case companion", {"cat.epl"}, {}, {}, "CAT.ECG", PaletteOrigin::Companion, "cat.epl", 1},
        {"mixed case both ways", {"MIXED.EPL"}, {}, {}, "Mixed.ECG", PaletteOrigin::Companion, "MIXED.EPL", 1},
        // Every letter folds, the first and the last too ("ZOO.ECG" by "zoo.epl").
        {"every letter A to Z", {"abcdefghijklmnopqrstuvwxyz.epl"}, {}, {}, "ABCDEFGHIJKLMNOPQRSTUVWXYZ.ECG",
         PaletteOrigin::Companion, "abcdefghijklmnopqrstuvwxyz.epl", 1},
        {"every letter a to z", {"ABCDEFGHIJKLMNOPQRSTUVWXYZ.EPL"}, {}, {}, "abcdefghijklmnopqrstuvwxyz.ecg",
         PaletteOrigin::Companion, "ABCDEFGHIJKLMNOPQRSTUVWXYZ.EPL", 1},
        {"exact name wins over a case match", {"cat.EPL", "CAT.EPL"}, {}, {}, "CAT.ECG",
         PaletteOrigin::Companion, "CAT.EPL", 2},
        {"several matches: byte order", {"cat.epl", "Cat.Epl"}, {}, {}, "CAT.ECG",
         PaletteOrigin::Companion, "Cat.Epl", 2},
        {"default.epl in upper case", {"DEFAULT.EPL"}, {}, {}, "CAT.ECG", PaletteOrigin::DefaultPalette,
         "DEFAULT.EPL", 1},
        {"Default.EPL", {"Default.EPL"}, {}, {}, "Mixed.ECG", PaletteOrigin::DefaultPalette, "Default.EPL", 1},
        {"folder named like the companion", {"default.epl"}, {"CAT.EPL"}, {}, "CAT.ECG",
         PaletteOrigin::DefaultPalette, "default.epl", 1},
        {"folder beside a real case match", {"cat.epl"}, {"CAT.EPL"}, {}, "CAT.ECG", PaletteOrigin::Companion,
         "cat.epl", 1},
        {"FIFO named like the companion", {"default.epl"}, {}, {"CAT.EPL"}, "CAT.ECG",
         PaletteOrigin::DefaultPalette, "default.epl", 1},
        {"only folders", {}, {"CAT.EPL", "default.epl"}, {}, "CAT.ECG", PaletteOrigin::None, "", 0},
        // 表 is 0x95 0x5C: on Linux the 0x5C is part of the name, not a folder.
        {"raw Shift-JIS name", {"default.epl"}, {}, {}, "\x95\x5C.ECG", PaletteOrigin::DefaultPalette,
         "default.epl", 1},
        {"raw Shift-JIS companion", {"\x95\x5C.epl"}, {}, {}, "\x95\x5C.ECG", PaletteOrigin::Companion,
         "\x95\x5C.epl", 1},
        // Case is an ASCII letter's only where it is a character: 絵 is 0x8A 0x47
        // ('G'), 拡 0x8A 0x67 ('g'), two characters, not one in two cases.
        {"a Shift-JIS pair's second byte has no case", {"\x8A\x67.EPL", "default.epl"}, {}, {}, "\x8A\x47.ECG",
         PaletteOrigin::DefaultPalette, "default.epl", 2},
        {"... the letters after the pair have", {"\x8A\x47x.epl"}, {}, {}, "\x8A\x47X.ECG",
         PaletteOrigin::Companion, "\x8A\x47x.epl", 1},
        {"... and a half-width kana is one byte", {"\xB1\xB2z.epl"}, {}, {}, "\xB1\xB2Z.ECG",
         PaletteOrigin::Companion, "\xB1\xB2z.epl", 1},
        // あ in UTF-8 ends in 0x82, a Shift-JIS first byte: a UTF-8 name is UTF-8.
        {"a UTF-8 name's letters after a character", {"\xE3\x81\x82" "a.epl"}, {}, {}, "\xE3\x81\x82" "A.ECG",
         PaletteOrigin::Companion, "\xE3\x81\x82" "a.epl", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fixture::TempFolder folder;
        fixture::WriteFile(folder / c.picture, fixture::Picture(2, 2));
        for (std::size_t i = 0; i < c.palettes.size(); ++i)
            fixture::WriteFile(folder / c.palettes[i], MarkedPalette(static_cast<std::uint16_t>((i + 1) << 1)));
        for (const std::string& name : c.folders) ASSERT_TRUE(std::filesystem::create_directory(folder / name));
        for (const std::string& name : c.fifos) ASSERT_EQ(mkfifo((folder / name).c_str(), 0600), 0);
        const Found found = FindFor(folder, c.picture);
        EXPECT_EQ(found.origin, c.origin);
        EXPECT_EQ(found.name, c.expectedName);
        EXPECT_EQ(found.mark, c.expectedMark);
    }
}

// Opening must give either a stream and error 0, or no stream and the errno value that tells why.
// Folders get EISDIR, while FIFOs and devices such as /dev/null get EINVAL, so a caller can tell
// them from a missing file (ENOENT).
TEST(PosixRules, OpensOnlyRegularFilesAndSaysWhy) {
    fixture::TempFolder folder;
    fixture::WriteFile(folder / "Pic.ECG", fixture::Picture(2, 2));
    ASSERT_TRUE(std::filesystem::create_directory(folder / "dir.ecg"));
    ASSERT_EQ(mkfifo((folder / "fifo.ecg").c_str(), 0600), 0);
    const struct {
        std::string name;
        bool opens;
        int error;
    } cases[] = {
        {folder / "Pic.ECG", true, 0},
        {folder / "pic.ecg", true, 0},  // the case fallback reaches pictures too
        {folder / "dir.ecg", false, EISDIR},
        {folder / "fifo.ecg", false, EINVAL},  // refused at once, never waited on
        {folder / "none.ecg", false, ENOENT},
        {folder / "NOFOLDER/Pic.ECG", false, ENOENT},  // folders are not case-folded
        {"/dev/null", false, EINVAL},
        {"", false, ENOENT},
    };
    for (const auto& c : cases) {
        const OpenedFile file = OpenNamedFile(c.name.c_str());
        EXPECT_EQ(file.stream != nullptr, c.opens) << c.name;
        EXPECT_EQ(file.error, c.error) << c.name;
        // Only an opened file has a stream to hand back; the refused rows have nothing to close.
        if (file.stream != nullptr) CloseNamedFile(file.stream);
    }
}

TEST(PosixRules, NamesLongerThanWindowsAllows) {
    // 300 bytes of folders: past the Windows MAX_PATH, well within Linux's.
    fixture::TempFolder folder;
    std::string deep = folder.path();
    // Each turn adds 41 bytes, a slash and 40 letters, so a path of 20 bytes grows to 307 in seven
    // turns. The levels are made one at a time because create_directory does not make missing
    // parents.
    while (deep.size() < 300) {
        deep += "/" + std::string(40, 'd');
        ASSERT_TRUE(std::filesystem::create_directory(deep));
    }
    fixture::WriteFile(deep + "/CAT.ECG", fixture::Picture(2, 2));
    // The palette's case differs from the picture's, so the search by letter case has to cope with
    // the long path too, not just the opening of an exact name.
    fixture::WriteFile(deep + "/cat.epl", MarkedPalette(3 << 1));
    ColourTable table{};
    PaletteFound found;
    FindCompanionPalette((deep + "/CAT.ECG").c_str(), table, found);
    EXPECT_EQ(found.origin, PaletteOrigin::Companion);
    // The whole path is compared, so a name cut short in the result would fail here.
    EXPECT_EQ(std::string(found.name), deep + "/cat.epl");
    EXPECT_EQ(MarkOf(table), 3u);
}

// A link's own name is tried first and the file it points to second. With link.ECG pointing to
// pics/CAT.ECG, link.EPL wins where it exists, otherwise pics/CAT.EPL is used and besideLinkTarget
// is set.
TEST(PosixRules, LinkedPictureColouredBesideItsTarget) {
    const struct {
        const char* what;
        bool paletteBesideLink;
        PaletteOrigin origin;
        const char* expectedName;
        bool besideTarget;
    } cases[] = {
        {"palette only beside the target", false, PaletteOrigin::Companion, "pics/CAT.EPL", true},
        {"palette for the link's own name wins", true, PaletteOrigin::Companion, "link.EPL", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fixture::TempFolder folder;
        ASSERT_TRUE(std::filesystem::create_directory(folder / "pics"));
        fixture::WriteFile(folder / "pics/CAT.ECG", fixture::Picture(2, 2));
        fixture::WriteFile(folder / "pics/CAT.EPL", MarkedPalette(1 << 1));
        // The link's text is relative, and the system resolves it from the folder that holds the
        // link, not from the test's working directory.
        ASSERT_EQ(symlink("pics/CAT.ECG", (folder / "link.ECG").c_str()), 0);
        if (c.paletteBesideLink) fixture::WriteFile(folder / "link.EPL", MarkedPalette(2 << 1));
        ColourTable table{};
        PaletteFound found;
        FindCompanionPalette((folder / "link.ECG").c_str(), table, found);
        EXPECT_EQ(found.origin, c.origin);
        EXPECT_EQ(found.besideLinkTarget, c.besideTarget);
        // The target's name is the resolved one, so compare its tail only.
        const std::string name = found.name;
        EXPECT_EQ(name.substr(name.size() - std::string(c.expectedName).size()), c.expectedName);
        // Mark 1 is the palette beside the target, mark 2 the one beside the link.
        EXPECT_EQ(MarkOf(table), c.besideTarget ? 1u : 2u);
    }
}

}  // namespace
