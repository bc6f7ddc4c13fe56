/*
 * Checks what a successful decode hands to the host: the record, the layout of the bitmap block
 * and the source of its colours. Each test writes a picture, with palettes beside it where needed,
 * decodes it by path and compares the block with what the same bytes and colours call for. The
 * result is asserted to be 1 before the block is looked at, because only a success leaves blocks
 * behind the record.
 */
#include <cstring>

#include "block_check.h"
#include "plugin_test.h"

namespace {

using fixture::Bytes;

using fixture::Le32;

class DecodeTest : public PluginTest {
protected:
    // The first way the block handed over differs from what `picture` and
    // `colours` say.
    std::string BlockDifference(const Bytes& picture, const ColourTable& colours) const {
        return blockcheck::FirstDifference(Block(), BlockSize(), picture, colours);
    }
};

TEST_F(DecodeTest, LaysOutHeaderColoursAndBottomUpRows) {
    // The stride is the width rounded up to 4, but the block reserves width + 3 bytes a row. 5 x 3
    // gives 8 * 3 + 1068 = 1092; 8 x 1 gives 11 + 1068 = 1079, three bytes more than its one row
    // fills. A height of 0 still gets the 1068 bytes before the rows.
    struct Case {
        std::uint16_t width, height;
        std::uint32_t stride, blockSize;
    } cases[] = {
        {512, 512, 512, 264748}, {5, 3, 8, 1092}, {3, 2, 4, 1080}, {8, 1, 8, 1079}, {6, 0, 8, 1068},
    };
    const std::vector<std::uint16_t> words = fixture::Words(256);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const std::string path = folder / "CARD.ECG";
        const Bytes picture = fixture::Picture(c.width, c.height);
        fixture::WriteFile(path, picture);
        fixture::WriteFile(folder / "CARD.EPL", fixture::EelPalette(16, 16, words));
        ASSERT_EQ(Decode(path), 1);

        EXPECT_EQ(record.size, 28u);
        EXPECT_EQ(record.imageCode, 48u);
        EXPECT_EQ(record.reservedA, 0u);
        EXPECT_EQ(record.reservedB, 0u);
        EXPECT_EQ(record.imageCount, 1u);
        // Each table holds one address, 4 bytes in the 32-bit library. With GPTR a block's handle
        // is its address, so the table pointer serves as the key.
        EXPECT_EQ(plugin.log.liveBlocks.at(static_cast<HGLOBAL>(record.headerTable)), 4u);
        EXPECT_EQ(plugin.log.liveBlocks.at(static_cast<HGLOBAL>(record.bitsTable)), 4u);
        ASSERT_EQ(BlockSize(), c.blockSize);
        for (UINT flags : plugin.log.allocationFlags) EXPECT_EQ(flags, static_cast<UINT>(GPTR));
        // The rows start after the 40-byte header, 1024 bytes of colours and 4 zero bytes.
        EXPECT_EQ(record.bitsTable[0], Block() + 1068);

        const std::uint8_t* b = Block();
        // The fourth dword packs two 16-bit fields, 1 plane in the low half and 8 bits per pixel
        // in the high half. The positive height marks the rows as bottom-up.
        const std::uint32_t header[10] = {40, c.width, c.height, 1u | 8u << 16, 0, c.stride * c.height, 0, 0, 0, 0};
        for (int i = 0; i < 10; ++i) EXPECT_EQ(Le32(b + 4 * i), header[i]) << "header dword " << i;
        // The colours, the zeros at 1064, every row and its padding, and
        // nothing past the rows.
        EXPECT_EQ(BlockDifference(picture, model::TableOfWords(words)), "");
    }
}

// Where the colours come from, and what a picture without any gets.
TEST_F(DecodeTest, ColoursFromCompanionDefaultOrRawPalettes) {
    const std::vector<std::uint16_t> companion = fixture::Words(256);
    const std::vector<std::uint16_t> fallback = fixture::Words(256, 77);
    const std::vector<std::uint16_t> primaries = {0x8421, 0x07C0, 0xF800, 0x003E, 0x0001};
    struct Case {
        const char* what;
        Bytes companionFile;  // empty: none
        Bytes defaultFile;
        // The 2 x 2 palette has room for four colours, so the fifth word, 0x0001, is absent from
        // its expected list, while the raw companion yields all five.
        std::vector<std::uint16_t> expected;  // then black
    } cases[] = {
        {"EEL companion", fixture::EelPalette(256, 1, companion), fixture::ColourWords(fallback), companion},
        {"default.epl when no companion", {}, fixture::ColourWords(fallback), fallback},
        {"default.epl when the companion is a picture", fixture::Picture(16, 16), fixture::ColourWords(fallback), fallback},
        {"raw companion", fixture::ColourWords(primaries), {}, primaries},
        {"short EEL palette", fixture::EelPalette(2, 2, primaries), {}, {0x8421, 0x07C0, 0xF800, 0x003E}},
        {"no palette at all", {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case, so that no palette of an earlier case is found.
        fixture::TempFolder here;
        const std::string path = here / "CAT.ECG";
        const Bytes picture = fixture::Picture(4, 2);
        fixture::WriteFile(path, picture);
        if (!c.companionFile.empty()) fixture::WriteFile(here / "CAT.EPL", c.companionFile);
        if (!c.defaultFile.empty()) fixture::WriteFile(here / "default.epl", c.defaultFile);
        ASSERT_EQ(Decode(path), 1);
        // The picture's own size in the header, not the palette's.
        EXPECT_EQ(BlockDifference(picture, model::TableOfWords(c.expected)), "");
    }
}

TEST_F(DecodeTest, ShortPictureKeepsIndexZeroWhereRowsAreMissing) {
    // Header says 4 x 6, the data holds 2 rows: the 32 tail bytes are read
    // as the next rows, the rest stays 0.
    const std::string path = folder / "SHORT.ECG";
    const Bytes file = fixture::Picture(4, 6, 2);
    fixture::WriteFile(path, file);
    ASSERT_EQ(Decode(path), 1);
    // No palette lies beside the picture, so the expected colours are all black.
    EXPECT_EQ(BlockDifference(file, ColourTable{}), "");
}

}  // namespace
