// The shared block checker must agree with a real decode and name the
// first byte that differs in each part of the block, or it would let a
// wrong block pass wherever it is used.
#include "block_check.h"

#include <gtest/gtest.h>


#include "fixture_gtest.h"
#include "plugin/block_decode.h"
#include "recorded_blocks.h"

namespace {

using fixture::Bytes;

// 6 x 8 with two rows of pixels: the tail fills the next five rows and two
// bytes of the last, the rest stays zero; rows are padded to 8 bytes and
// the block holds 8 bytes past the last row.
class BlockCheck : public ::testing::Test {
protected:
    void SetUp() override {
        fixture::WriteFile(folder / "P.ECG", picture);
        fixture::WriteFile(folder / "P.EPL", fixture::EelPalette(16, 16, words));
        record.size = kDecodeRecordSize;
        recordedblocks::Reset();
        ASSERT_EQ(DecodeToBlocks((folder / "P.ECG").c_str(), record), BlockStatus::Decoded);
        const auto* block = static_cast<const std::uint8_t*>(record.headerTable[0]);
        decoded.assign(block, block + recordedblocks::Live()[record.headerTable[0]]);
    }
    void TearDown() override { recordedblocks::Reset(); }

    std::string Check(const Bytes& block) const {
        return blockcheck::FirstDifference(block.data(), block.size(), picture, model::TableOfWords(words));
    }

    fixture::TempFolder folder;
    const Bytes picture = fixture::Picture(6, 8, 2);
    const std::vector<std::uint16_t> words = fixture::Words(256);
    DecodeRecord record{};
    Bytes decoded;
};

TEST_F(BlockCheck, AgreesWithTheDecodeAndNamesTheFirstByteChanged) {
    ASSERT_EQ(decoded.size(), 9u * 8u + 1068u);
    EXPECT_EQ(Check(decoded), "");
    const struct {
        std::size_t offset;
        const char* says;
    } cases[] = {
        {0, "header field biSize (bytes 0-3) is 104, expected 40"},
        {5, "header field biWidth (bytes 4-7) is 16390, expected 6"},
        {20, "header field biSizeImage (bytes 20-23) is 0, expected 64"},  // 64 ^ 64
        {39, "header field biClrImportant (bytes 36-39) is 1073741824, expected 0"},
        {40 + 4 * 17 + 2, "colour 17 (bytes 108-111)"},
        {1043, "colour 250 (bytes 1040-1043) is"},
        {1066, "the four bytes at 1064, before the rows, are 0x400000, expected 0"},
        {1068 + 7 * 8 + 2, "file row 0 (bitmap row 7, from block byte 1124), pixel 2 is"},
        {1068 + 7 * 8 + 6, "file row 0 (bitmap row 7, from block byte 1124), padding byte 6 is 0x40, expected 0"},
        {1068 + 2 * 8 + 1, "file row 5 (bitmap row 2, from block byte 1084), pixel 1 is"},  // a tail byte
        {1068 + 3, "file row 7 (bitmap row 0, from block byte 1068), pixel 3 is 0x40, expected 0: the file of 44 bytes"},
        {1068 + 64 + 5, "block byte 1137, past the last row (which ends at 1132), is 0x40, expected 0"},
    };
    for (const auto& c : cases) {
        Bytes changed = decoded;
        changed[c.offset] ^= 0x40;
        const std::string says = Check(changed);
        EXPECT_EQ(says.rfind(c.says, 0), 0u) << "byte " << c.offset << " changed: " << says;
    }
}

TEST_F(BlockCheck, NamesAWrongSizeAndAPictureThatIsNone) {
    const Bytes shorter(decoded.begin(), decoded.end() - 1);
    EXPECT_EQ(Check(shorter), "the block is 1139 bytes, expected 1140 for 6 x 8");
    EXPECT_EQ(blockcheck::FirstDifference(decoded.data(), decoded.size(), Bytes(40, 0), ColourTable{}),
              "the picture's bytes are no ECG picture by their tail");
    EXPECT_EQ(blockcheck::FirstDifference(decoded.data(), decoded.size(), picture, ColourTable{}).rfind("colour 0 ", 0),
              0u);
}

}  // namespace
