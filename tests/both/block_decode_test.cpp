// The blocks a decode hands a host, run natively and against the real DLL
// alike (host_harness.h): the record, the two tables, the bitmap header,
// the colours from wherever they come and every row with its padding,
// for pictures of every shape and for short ones.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "block_check.h"
#include "fixture_gtest.h"
#include "host_harness.h"

namespace {

using fixture::Bytes;
using fixture::Le32;

constexpr std::uint32_t kGptr = 0x0040;  // GMEM_FIXED | GMEM_ZEROINIT

class BlockDecode : public ::testing::Test {
protected:
    void SetUp() override { harness::Reset(); }
    void TearDown() override { ReleaseIfDecoded(); }

    // Decodes with a record as a host hands it over (whatever was in
    // memory, its size set), and checks what every decode must leave: no
    // stream open, three blocks after a success and none after a failure.
    int Decode(const std::string& path) {
        ReleaseIfDecoded();
        harness::Reset();
        std::memset(&record, 0xA5, sizeof record);
        record.size = 28;
        lastResult_ = harness::Decode(path, record);
        const harness::Seen seen = harness::WhatWasSeen();
        EXPECT_EQ(seen.openStreams, 0) << "a stream was left open";
        EXPECT_EQ(seen.liveBlocks, lastResult_ == 1 ? 3 : 0);
        return lastResult_;
    }

    const std::uint8_t* Block() const { return static_cast<const std::uint8_t*>(record.headerTable[0]); }
    // The first way the block differs from what `picture` and `colours` say.
    std::string BlockDifference(const Bytes& picture, const ColourTable& colours) const {
        return blockcheck::FirstDifference(Block(), harness::LiveBlockSize(Block()), picture, colours);
    }

    fixture::TempFolder folder;
    DecodeRecord record{};

private:
    void ReleaseIfDecoded() {
        if (lastResult_ == 1) harness::ReleaseResult(record);
        lastResult_ = -1;
    }
    int lastResult_ = -1;
};

TEST_F(BlockDecode, LaysOutHeaderColoursAndBottomUpPaddedRows) {
    struct Case {
        std::uint16_t width, height;
        std::uint32_t stride, blockSize;  // (width + 3) x height + 1068
    } cases[] = {
        {512, 512, 512, 264748}, {5, 3, 8, 1092}, {1, 1, 4, 1072}, {4, 2, 4, 1082}, {3, 2, 4, 1080},
        {8, 1, 8, 1079},         {7, 0, 8, 1068}, {6, 0, 8, 1068}, {0, 4, 0, 1080},
    };
    const std::vector<std::uint16_t> words = fixture::Words(256);
    fixture::WriteFile(folder / "CARD.EPL", fixture::EelPalette(16, 16, words));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const std::string path = folder / "CARD.ECG";
        const Bytes picture = fixture::Picture(c.width, c.height);
        fixture::WriteFile(path, picture);
        ASSERT_EQ(Decode(path), 1);

        EXPECT_EQ(record.size, 28u);
        EXPECT_EQ(record.imageCode, 48u);
        EXPECT_EQ(record.reservedA, 0u);
        EXPECT_EQ(record.reservedB, 0u);
        EXPECT_EQ(record.imageCount, 1u);
        EXPECT_EQ(harness::LiveBlockSize(record.headerTable), sizeof(void*));
        EXPECT_EQ(harness::LiveBlockSize(record.bitsTable), sizeof(void*));
        ASSERT_EQ(harness::LiveBlockSize(Block()), c.blockSize);
        for (std::uint32_t flags : harness::WhatWasSeen().allocationFlags) EXPECT_EQ(flags, kGptr);
        EXPECT_EQ(record.bitsTable[0], Block() + 1068);

        const std::uint8_t* b = Block();
        const std::uint32_t header[10] = {40, c.width, c.height, 1u | 8u << 16, 0, c.stride * c.height, 0, 0, 0, 0};
        for (int i = 0; i < 10; ++i) EXPECT_EQ(Le32(b + 4 * i), header[i]) << "header dword " << i;
        // The colours, the zeros at 1064, every row and its padding, and
        // nothing past the rows.
        EXPECT_EQ(BlockDifference(picture, model::TableOfWords(words)), "");
    }
}

// Where the colours come from, and what a picture without any gets.
TEST_F(BlockDecode, ColoursFromCompanionDefaultOrRawPalettes) {
    const std::vector<std::uint16_t> companion = fixture::Words(256);
    const std::vector<std::uint16_t> fallback = fixture::Words(256, 77);
    const std::vector<std::uint16_t> primaries = {0x8421, 0x07C0, 0xF800, 0x003E, 0x0001};
    struct Case {
        const char* what;
        Bytes companionFile;  // empty: none
        Bytes defaultFile;
        std::vector<std::uint16_t> expected;  // then black
    } cases[] = {
        {"EEL companion", fixture::EelPalette(256, 1, companion), fixture::ColourWords(fallback), companion},
        {"default.epl when no companion", {}, fixture::ColourWords(fallback), fallback},
        {"default.epl when the companion is a picture", fixture::Picture(16, 16), fixture::ColourWords(fallback), fallback},
        // Its size must not become the decoded picture's either.
        {"black when the companion is a picture and no default", fixture::Picture(100, 100), {}, {}},
        {"raw companion", fixture::ColourWords(primaries), {}, primaries},
        {"short EEL palette", fixture::EelPalette(2, 2, primaries), {}, {0x8421, 0x07C0, 0xF800, 0x003E}},
        {"no palette at all", {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fixture::TempFolder here;
        const std::string path = here / "CAT.ECG";
        const Bytes picture = fixture::Picture(6, 3);
        fixture::WriteFile(path, picture);
        if (!c.companionFile.empty()) fixture::WriteFile(here / "CAT.EPL", c.companionFile);
        if (!c.defaultFile.empty()) fixture::WriteFile(here / "default.epl", c.defaultFile);
        ASSERT_EQ(Decode(path), 1);
        // The picture's own size in the header, not the palette's.
        EXPECT_EQ(BlockDifference(picture, model::TableOfWords(c.expected)), "");
    }
}

TEST_F(BlockDecode, ShortPictureLeavesMissingRowsAtIndexZero) {
    // Fewer rows than the header says: the tail's 32 bytes are then read as
    // pixels too, and whatever is left stays zero. One row short leaves
    // the tail a row.
    const struct {
        std::uint16_t width, height;
        long rows;
    } cases[] = {{4, 5, 3}, {4, 5, 4}, {4, 5, 0}, {4, 6, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.rows) + " of " + std::to_string(c.height) + " rows");
        const std::string path = folder / "SHORT.ECG";
        const Bytes picture = fixture::Picture(c.width, c.height, c.rows);
        fixture::WriteFile(path, picture);
        ASSERT_EQ(Decode(path), 1);
        EXPECT_EQ(BlockDifference(picture, ColourTable{}), "");
    }
}

}  // namespace
