#include "eel/palette_path.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

bool NoLeadBytes(unsigned char) { return false; }

// Lead bytes of code page 932, for exercising the scan natively.
bool Cp932LeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// The rules of each build, written out here rather than taken from the
// seams, so that the Windows rules are tested natively too.
const NameRules kWindowsAnsi = {NoLeadBytes, true, '\\', 260};
const NameRules kWindows932 = {Cp932LeadByte, true, '\\', 260};
const NameRules kPosix = {NoLeadBytes, false, '/', 4096};

std::string Replaced(const char* source) {
    char out[260];
    if (!ReplaceExtension(source, out, sizeof out, "EPL")) return "<refused>";
    return out;
}

std::string DefaultName(const char* source, const NameRules& rules = kWindowsAnsi) {
    char out[260];
    if (!MakeDefaultPaletteName(source, out, sizeof out, rules)) return "<refused>";
    return out;
}

struct NameCase {
    const char* source;
    const char* companion;
    std::string fallback;  // "|" stands for the separator written before default.epl
};

std::string Sep(std::string text, char separator = '\\') {
    for (std::size_t at; (at = text.find('|')) != std::string::npos;) text.replace(at, 1, 1, separator);
    return text;
}

TEST(PaletteNames, CompanionAndDefault) {
    const NameCase cases[] = {
        {"C:\\PICS\\CAT.ECG", "C:\\PICS\\CAT.EPL", "C:\\PICS|default.epl"},
        {"CAT.TAR.ECG", "CAT.TAR.EPL", "default.epl"},
        // The dot search crosses folder names, as hosts have always seen it.
        {"C:\\MY.DIR\\CAT", "C:\\MY.EPL", "C:|default.epl"},
        {"C:/PICS/CAT.EPL", "C:/PICS/CAT.EPL", "C:/PICS|default.epl"},
        {"C:\\PICS/sub\\CAT.ecg", "C:\\PICS/sub\\CAT.EPL", "C:\\PICS/sub|default.epl"},
        // No dot: the extension is appended and the folder kept.
        {"C:\\PICS\\CAT", "C:\\PICS\\CAT.EPL", "C:\\PICS|default.epl"},
        {"CAT", "CAT.EPL", "default.epl"},
        // A leading dot is never the extension's.
        {".ECG", ".ECG.EPL", "default.epl"},
        {"CAT.", "CAT.EPL", "default.epl"},
        {"", "", "default.epl"},
        {"\\CAT.ECG", "\\CAT.EPL", "|default.epl"},
    };
    for (const NameCase& c : cases) {
        EXPECT_EQ(Replaced(c.source), c.companion) << c.source;
        EXPECT_EQ(DefaultName(c.source), Sep(c.fallback)) << c.source;
    }
}

TEST(PaletteNames, RefuseNamesThatDoNotFitAndWriteNothingPastTheBuffer) {
    // Capacity 12: "ABCDEFG.EPL" and its NUL fit exactly, one more does not.
    struct FitCase {
        const char* source;
        bool fits;
    } cases[] = {{"ABCDEFG.ECG", true}, {"ABCDEFGH.ECG", false}, {"ABCDEFG", true}, {"ABCDEFGH", false}};
    for (const FitCase& c : cases) {
        char buffer[16];
        std::memset(buffer, '#', sizeof buffer);
        EXPECT_EQ(ReplaceExtension(c.source, buffer, 12, "EPL"), c.fits) << c.source;
        for (std::size_t i = 12; i < sizeof buffer; ++i) EXPECT_EQ(buffer[i], '#') << c.source;
    }

    // "\default.epl" needs 13 bytes after the folder.
    char buffer[32];
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_TRUE(MakeDefaultPaletteName("ABC\\X.ECG", buffer, 16, kWindowsAnsi));
    EXPECT_EQ(std::string(buffer), Sep("ABC|default.epl"));
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_FALSE(MakeDefaultPaletteName("ABCD\\X.ECG", buffer, 16, kWindowsAnsi));
    for (std::size_t i = 16; i < sizeof buffer; ++i) EXPECT_EQ(buffer[i], '#');

    const std::string longName(300, 'a');
    char path[260];
    EXPECT_FALSE(ReplaceExtension((longName + ".ECG").c_str(), path, sizeof path, "EPL"));
    EXPECT_FALSE(MakeDefaultPaletteName((longName + "\\X.ECG").c_str(), path, sizeof path, kWindowsAnsi));
    // A long file name in a short folder still has a default beside it.
    EXPECT_TRUE(MakeDefaultPaletteName(("C:\\P\\" + longName + ".ECG").c_str(), path, sizeof path, kWindowsAnsi));
    EXPECT_EQ(std::string(path), Sep("C:\\P|default.epl"));
}

TEST(PaletteNames, SeparatorScanStepsOverDoubleByteCharacters) {
    // 表 is 0x95 0x5C and ソ is 0x83 0x5C in code page 932: their second byte
    // is a backslash that is not a separator. ｱ (0xB1) is a single byte.
    EXPECT_EQ(DefaultName("C:\\PICS\\\x95\x5C.ECG", kWindows932), Sep("C:\\PICS|default.epl"));
    EXPECT_EQ(DefaultName("C:\\PICS\\\x83\x5C\x83\x5C.ECG", kWindows932), Sep("C:\\PICS|default.epl"));
    EXPECT_EQ(DefaultName("C:\\\x95\x5C\\CAT.ECG", kWindows932), Sep("C:\\\x95\x5C|default.epl"));
    EXPECT_EQ(DefaultName("C:\\PICS\\\xB1\xB2.ECG", kWindows932), Sep("C:\\PICS|default.epl"));
    EXPECT_EQ(DefaultName("\x95\x5C.ECG", kWindows932), Sep("default.epl"));
    // A lead byte as the very last byte must not carry the scan past the end.
    EXPECT_EQ(LastSeparatorOffset("A\\\x95", 3, kWindows932), 1u);
}

TEST(PaletteNames, PosixRulesSplitOnlyAtSlash) {
    // On Linux a backslash is an ordinary byte: a raw Shift-JIS name copied
    // from an X680x0 disk keeps its 0x5C, and its folder is the last '/'.
    const NameCase cases[] = {
        {"pics/\x95\x5C.ECG", "pics/\x95\x5C.EPL", "pics|default.epl"},
        {"/a/b\\c/CAT.ECG", "/a/b\\c/CAT.EPL", "/a/b\\c|default.epl"},
        {"a\\b\\CAT.ECG", "a\\b\\CAT.EPL", "default.epl"},
        {"/CAT.ECG", "/CAT.EPL", "|default.epl"},
        {"pics.d/CAT", "pics.EPL", "default.epl"},
    };
    for (const NameCase& c : cases) {
        EXPECT_EQ(Replaced(c.source), c.companion) << c.source;
        EXPECT_EQ(DefaultName(c.source, kPosix), Sep(c.fallback, '/')) << c.source;
    }
}

}  // namespace
