#include "eel/palette_path.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

bool NoLeadBytes(unsigned char) { return false; }

// Lead bytes of code page 932, for exercising the scan natively.
bool Cp932LeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

std::string Replaced(const char* source) {
    char out[260];
    if (!ReplaceExtension(source, out, sizeof out, "EPL")) return "<refused>";
    return out;
}

std::string DefaultName(const char* source, LeadBytePredicate lead = NoLeadBytes) {
    char out[260];
    if (!MakeDefaultPaletteName(source, out, sizeof out, lead)) return "<refused>";
    return out;
}

struct NameCase {
    const char* source;
    const char* companion;
    std::string fallback;  // "|" stands for the separator written before default.epl
};

std::string Sep(std::string text) {
    for (std::size_t at; (at = text.find('|')) != std::string::npos;) text.replace(at, 1, kFolderSeparator);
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
    EXPECT_TRUE(MakeDefaultPaletteName("ABC\\X.ECG", buffer, 16, NoLeadBytes));
    EXPECT_EQ(std::string(buffer), Sep("ABC|default.epl"));
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_FALSE(MakeDefaultPaletteName("ABCD\\X.ECG", buffer, 16, NoLeadBytes));
    for (std::size_t i = 16; i < sizeof buffer; ++i) EXPECT_EQ(buffer[i], '#');

    const std::string longName(300, 'a');
    char path[260];
    EXPECT_FALSE(ReplaceExtension((longName + ".ECG").c_str(), path, sizeof path, "EPL"));
    EXPECT_FALSE(MakeDefaultPaletteName((longName + "\\X.ECG").c_str(), path, sizeof path, NoLeadBytes));
    // A long file name in a short folder still has a default beside it.
    EXPECT_TRUE(MakeDefaultPaletteName(("C:\\P\\" + longName + ".ECG").c_str(), path, sizeof path, NoLeadBytes));
    EXPECT_EQ(std::string(path), Sep("C:\\P|default.epl"));
}

TEST(PaletteNames, SeparatorScanStepsOverDoubleByteCharacters) {
    // 表 is 0x95 0x5C and ソ is 0x83 0x5C in code page 932: their second byte
    // is a backslash that is not a separator. ｱ (0xB1) is a single byte.
    EXPECT_EQ(DefaultName("C:\\PICS\\\x95\x5C.ECG", Cp932LeadByte), Sep("C:\\PICS|default.epl"));
    EXPECT_EQ(DefaultName("C:\\PICS\\\x83\x5C\x83\x5C.ECG", Cp932LeadByte), Sep("C:\\PICS|default.epl"));
    EXPECT_EQ(DefaultName("C:\\\x95\x5C\\CAT.ECG", Cp932LeadByte), Sep("C:\\\x95\x5C|default.epl"));
    EXPECT_EQ(DefaultName("C:\\PICS\\\xB1\xB2.ECG", Cp932LeadByte), Sep("C:\\PICS|default.epl"));
    EXPECT_EQ(DefaultName("\x95\x5C.ECG", Cp932LeadByte), Sep("default.epl"));
    // A lead byte as the very last byte must not carry the scan past the end.
    EXPECT_EQ(LastSeparatorOffset("A\\\x95", 3, Cp932LeadByte), 1u);
}

}  // namespace
