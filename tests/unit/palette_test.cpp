#include "eel/palette.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "eel/palette_path.h"
#include "eel_model.h"
#include "fixture_gtest.h"

namespace {

using fixture::Bytes;

// The fourth byte of the entry must be 0 as well, whatever the colour.
bool SameEntry(const ColourEntry& e, int blue, int green, int red) {
    return e.blue == blue && e.green == green && e.red == red && e.zero == 0;
}

// Green is in the top five bits, red in the next five, blue in the five below, and bit 0 changes
// nothing, as 0x0001 giving black shows. Each channel is widened by (c << 3) | (c >> 2): in 0x8421
// every channel is 16, giving 128 | 4 = 132, and 31 reaches the full 255.
TEST(ExpandColourWord, SplitsAndWidensChannels) {
    struct {
        std::uint16_t word;
        int blue, green, red;
    } cases[] = {
        {0x8421, 132, 132, 132}, {0x07C0, 0, 0, 255}, {0xF800, 0, 255, 0},
        {0x003E, 255, 0, 0},     {0x0001, 0, 0, 0},   {0xFFFF, 255, 255, 255},
        {0x0842, 8, 8, 8},  // each channel 1: (1 << 3) | (1 >> 2)
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(SameEntry(ExpandColourWord(c.word), c.blue, c.green, c.red)) << std::hex << c.word;
    }
}

// The table a file of these colour words must give: the words it holds,
// then black, as the independent model of the format reads them.
ColourTable Expected(const std::vector<std::uint16_t>& words) { return model::TableOfWords(words); }

// Sets every byte of the table, the zero bytes of its entries included, so an entry that a load
// skips stands out.
ColourTable Filled(std::uint8_t byte) {
    ColourTable table;
    std::memset(&table, byte, sizeof table);
    return table;
}

// Compares the raw bytes, so a wrong fourth byte in an entry counts as a difference too.
bool SameTable(const ColourTable& a, const ColourTable& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A raw dump cut to `size` bytes, odd: its last word has only its high byte.
Bytes OddLength(std::size_t size) {
    Bytes bytes = fixture::ColourWords(fixture::Words(256));
    bytes.resize(size);
    return bytes;
}

// `words` with the last one's low byte gone, as an odd-length file gives it.
std::vector<std::uint16_t> HalfLast(std::vector<std::uint16_t> words) {
    words.back() = static_cast<std::uint16_t>(words.back() & 0xFF00);
    return words;
}

// The same cases from a file and from memory: one rule for both sources.
TEST(LoadPalette, ReadsEelAndRawPalettesFromFilesAndMemory) {
    struct Case {
        const char* what;
        Bytes file;
        std::vector<std::uint16_t> expectedWords;
    } cases[] = {
        {"EEL 16 x 16", fixture::EelPalette(16, 16, fixture::Words(256)), fixture::Words(256)},
        {"EEL 256 x 1", fixture::EelPalette(256, 1, fixture::Words(256)), fixture::Words(256)},
        {"EEL 32 x 32 gives its first 256", fixture::EelPalette(32, 32, fixture::Words(1024)), fixture::Words(256)},
        {"EEL 4 x 4 gives 16, then black", fixture::EelPalette(4, 4, fixture::Words(16)), fixture::Words(16)},
        // Only the announced entries count, not whatever else lies before the tail.
        {"EEL 2 x 1 over more words", fixture::EelPalette(2, 1, fixture::Words(64)), fixture::Words(2)},
        // 65535 x 65535 x 2 exceeds 32 bits; it must cap at 512, not wrap.
        {"EEL 65535 x 65535", fixture::EelPalette(65535, 65535, fixture::Words(256)), fixture::Words(256)},
        // x 2 in 32 bits wraps to 4, which would read two words only.
        {"EEL 33025 x 65026", fixture::EelPalette(33025, 65026, fixture::Words(256)), fixture::Words(256)},
        {"raw 512 bytes", fixture::ColourWords(fixture::Words(256)), fixture::Words(256)},
        {"raw 0xFF", Bytes(512, 0xFF), std::vector<std::uint16_t>(256, 0xFFFF)},
        {"raw longer than 512", fixture::ColourWords(fixture::Words(300)), fixture::Words(256)},
        {"raw 10 bytes, then black", fixture::ColourWords(fixture::Words(5)), fixture::Words(5)},
        // An odd last byte is the high half of one more colour word.
        {"raw 101 bytes: 51 colours", OddLength(101), HalfLast(fixture::Words(51))},
        {"raw 1 byte: 1 colour", OddLength(1), HalfLast(fixture::Words(1))},
        {"EEL of another type read raw",
         fixture::Concat(fixture::ColourWords(fixture::Words(256)), fixture::TailBytes({1, 1, "EEL ", ".ECX"})),
         fixture::Words(256)},
        {"empty file is all black", Bytes{}, {}},
    };
    fixture::TempFolder folder;
    for (const Case& c : cases) {
        const std::string path = folder / "CAT.EPL";
        fixture::WriteFile(path, c.file);
        ColourTable table = Filled(0x5A);  // stale bytes must not survive
        EXPECT_EQ(LoadPalette(path.c_str(), table), PaletteLoaded) << c.what;
        EXPECT_TRUE(SameTable(table, Expected(c.expectedWords))) << c.what;
        // What a tool says of a short palette: the entries that came from the file.
        PaletteFacts facts;
        facts.colours = 999;
        EXPECT_EQ(LoadPalette(path.c_str(), table, facts), PaletteLoaded) << c.what;
        EXPECT_EQ(facts.colours, c.expectedWords.size()) << c.what;
        EXPECT_EQ(facts.openError, 0) << c.what;
        ColourTable fromMemory = Filled(0x5A);
        EXPECT_TRUE(PaletteFromBytes(c.file.data(), c.file.size(), fromMemory)) << c.what;
        EXPECT_TRUE(SameTable(fromMemory, Expected(c.expectedWords))) << c.what << " (from memory)";
    }
}

TEST(LoadPalette, RefusesPicturesAndMissingFilesWithoutTouchingTheTable) {
    fixture::TempFolder folder;
    const std::string picture = folder / "CAT.EPL";
    fixture::WriteFile(picture, fixture::Picture(4, 4));
    const std::string missing = folder / "none.epl";
    for (const std::string& path : {picture, missing}) {
        ColourTable table = Filled(0x5A);
        PaletteFacts facts;
        EXPECT_EQ(LoadPalette(path.c_str(), table, facts), PaletteUnusable) << path;
        EXPECT_TRUE(SameTable(table, Filled(0x5A))) << path;
        EXPECT_EQ(facts.openError, path == missing ? ENOENT : 0) << path;
    }
    const Bytes bytes = fixture::Picture(4, 4);
    ColourTable table = Filled(0x5A);
    EXPECT_FALSE(PaletteFromBytes(bytes.data(), bytes.size(), table));
    EXPECT_TRUE(SameTable(table, Filled(0x5A)));
}

// The companion is tried first, and one that proves to be a picture counts as absent, so the
// search goes on to default.epl. With neither usable the table keeps its old bytes.
TEST(LoadCompanionPalette, PrefersCompanionThenDefault) {
    const std::vector<std::uint16_t> companionWords = fixture::Words(256);
    // Starts from another value than the companion's words, so the table tells which of the two
    // files was read.
    const std::vector<std::uint16_t> defaultWords = fixture::Words(256, 1000);
    struct Case {
        const char* what;
        // companionIsPicture matters only when companion is set; it puts a picture where the
        // palette should be.
        bool companion, companionIsPicture, defaultPalette;
        const std::vector<std::uint16_t>* expected;  // nullptr: table untouched
    } cases[] = {
        {"companion wins", true, false, true, &companionWords},
        {"default when no companion", false, false, true, &defaultWords},
        {"default when companion is a picture", true, true, true, &defaultWords},
        {"nothing usable", false, false, false, nullptr},
    };
    // A new folder for each case, since a default.epl left from an earlier one would be found by
    // the last.
    for (const Case& c : cases) {
        fixture::TempFolder folder;
        const std::string picture = folder / "CAT.ECG";
        fixture::WriteFile(picture, fixture::Picture(2, 2));
        if (c.companion)
            fixture::WriteFile(folder / "CAT.EPL", c.companionIsPicture ? fixture::Picture(9, 9)
                                                                        : fixture::EelPalette(16, 16, companionWords));
        if (c.defaultPalette) fixture::WriteFile(folder / "default.epl", fixture::ColourWords(defaultWords));

        ColourTable table = Filled(0x5A);
        LoadCompanionPalette(picture.c_str(), table);
        EXPECT_TRUE(SameTable(table, c.expected ? Expected(*c.expected) : Filled(0x5A))) << c.what;
    }
}

// The companion's name cannot fit the path buffer, but the default's is built from the folder
// alone and still does. Failing on the first name must not end the search.
TEST(LoadCompanionPalette, FindsDefaultBesideAPictureWhoseCompanionNameIsTooLong) {
    fixture::TempFolder folder;
    // The file name alone is longer than kPathBufferSize. The picture is never written, because
    // only its name is needed to look for palettes.
    const std::string picture = folder / (std::string(kPathBufferSize, 'p') + ".ECG");
    fixture::WriteFile(folder / "default.epl", Bytes(512, 0xFF));
    // Starts out black, so the white expected below can only have come from default.epl.
    ColourTable table{};
    LoadCompanionPalette(picture.c_str(), table);
    EXPECT_TRUE(SameTable(table, Expected(std::vector<std::uint16_t>(256, 0xFFFF))));
}

}  // namespace
