#include "plugin/block_decode.h"

#include <gtest/gtest.h>

#include <cstring>

#include "block_check.h"
#include "eel/palette.h"
#include "fixture_gtest.h"
#include "recorded_blocks.h"
#include "plugin/bitmap_block.h"

namespace {

using fixture::Bytes;

class Decode : public ::testing::Test {
protected:
    void SetUp() override { recordedblocks::Reset(); }
    void TearDown() override { recordedblocks::Reset(); }

    BlockStatus Run(const std::string& path, std::uint32_t size = kDecodeRecordSize) {
        // A host hands over whatever was in memory.
        std::memset(&record, 0xA5, sizeof record);
        record.size = size;
        return DecodeToBlocks(path.c_str(), record);
    }
    const std::uint8_t* Block() const { return static_cast<const std::uint8_t*>(record.headerTable[0]); }
    // The first way the block differs from what `picture` and `colours` say.
    std::string BlockDifference(const Bytes& picture, const ColourTable& colours) const {
        return blockcheck::FirstDifference(Block(), recordedblocks::Live()[record.headerTable[0]], picture, colours);
    }

    fixture::TempFolder folder;
    DecodeRecord record{};
};

TEST_F(Decode, BuildsBottomUpBitmapWithPaddedRows) {
    struct Case {
        std::uint16_t width, height;
    } cases[] = {{512, 512}, {5, 3}, {1, 1}, {4, 2}, {3, 2}, {7, 0}, {0, 4}};
    const std::vector<std::uint16_t> words = fixture::Words(256);
    fixture::WriteFile(folder / "P.EPL", fixture::EelPalette(16, 16, words));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        recordedblocks::Reset();
        const std::string path = folder / "P.ECG";
        const Bytes picture = fixture::Picture(c.width, c.height);
        fixture::WriteFile(path, picture);
        ASSERT_EQ(Run(path), BlockStatus::Decoded);

        EXPECT_EQ(record.imageCode, 48u);
        EXPECT_EQ(record.imageCount, 1u);
        EXPECT_EQ(record.reservedA, 0u);
        EXPECT_EQ(record.reservedB, 0u);
        ASSERT_EQ(recordedblocks::Live().size(), 3u);
        EXPECT_EQ(recordedblocks::Live()[record.headerTable], sizeof(void*));
        EXPECT_EQ(recordedblocks::Live()[record.bitsTable], sizeof(void*));
        EXPECT_EQ(record.bitsTable[0], Block() + 1068);
        EXPECT_EQ(BlockDifference(picture, model::TableOfWords(words)), "");
    }
}

TEST_F(Decode, ShortPictureLeavesMissingRowsAtIndexZero) {
    // 3 of 5 rows present: the tail's 32 bytes are then read as pixels too,
    // and whatever is left stays zero. One row short leaves the tail a row.
    for (const long rows : {3L, 4L, 0L}) {
        SCOPED_TRACE(std::to_string(rows) + " rows");
        recordedblocks::Reset();
        const std::string path = folder / "S.ECG";
        const Bytes picture = fixture::Picture(4, 5, rows);
        fixture::WriteFile(path, picture);
        ASSERT_EQ(Run(path), BlockStatus::Decoded);
        EXPECT_EQ(BlockDifference(picture, ColourTable{}), "");
    }
}

TEST_F(Decode, BlackTableWithoutPaletteAndPaletteSizesFromTheRightFile) {
    const std::string path = folder / "CAT.ECG";
    const Bytes picture = fixture::Picture(6, 3);
    fixture::WriteFile(path, picture);
    // The companion is itself a picture: unusable, and its size must not
    // become the decoded picture's.
    fixture::WriteFile(folder / "CAT.EPL", fixture::Picture(100, 100));
    ASSERT_EQ(Run(path), BlockStatus::Decoded);
    EXPECT_EQ(BlockDifference(picture, ColourTable{}), "");
}

}  // namespace
