#include "host/decode.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>

#include "eel/palette.h"
#include "eel_fixture.h"
#include "host/bitmap_block.h"
#include "host/plugin_texts.h"

namespace {

using fixture::Bytes;
using fixture::Le32;

// A platform that records every allocation, release and message, and can
// make the n-th allocation fail.
struct FakePlatform {
    static inline std::map<void*, std::uint32_t> live;
    static inline std::vector<std::uint32_t> requests;
    static inline int failAt = -1;  // index into requests, or -1
    static inline int messages = 0;
    static inline std::string lastMessage;

    static void Reset(int fail = -1) {
        for (auto& block : live) std::free(block.first);
        live.clear();
        requests.clear();
        failAt = fail;
        messages = 0;
        lastMessage.clear();
    }
    static void* Allocate(std::uint32_t bytes) {
        requests.push_back(bytes);
        if (static_cast<int>(requests.size()) - 1 == failAt) return nullptr;
        void* block = std::calloc(bytes == 0 ? 1 : bytes, 1);
        live[block] = bytes;
        return block;
    }
    static void Release(void* block) {
        ASSERT_EQ(live.count(block), 1u) << "released a block it does not own";
        live.erase(block);
        std::free(block);
    }
    static void Show(const char* text) {
        ++messages;
        lastMessage = text;
    }
    static constexpr DecodePlatform kPlatform = {Allocate, Release, Show};
};

class Decode : public ::testing::Test {
protected:
    void SetUp() override { FakePlatform::Reset(); }
    void TearDown() override { FakePlatform::Reset(); }

    DecodeResult Run(const std::string& path, std::uint32_t size = kDecodeRecordSize) {
        record = DecodeRecord{};
        record.size = size;
        return DecodeEcgFile(path.c_str(), record, FakePlatform::kPlatform);
    }
    const std::uint8_t* Block() const { return static_cast<const std::uint8_t*>(record.headerTable[0]); }

    fixture::TempFolder folder;
    DecodeRecord record{};
};

TEST_F(Decode, BuildsBottomUpBitmapWithPaddedRows) {
    struct Case {
        std::uint16_t width, height;
        std::uint32_t stride;
    } cases[] = {{512, 512, 512}, {5, 3, 8}, {1, 1, 4}, {4, 2, 4}, {7, 0, 8}, {0, 4, 0}};
    const std::vector<std::uint16_t> words = fixture::Words(256);
    fixture::WriteFile(folder / "P.EPL", fixture::EelPalette(16, 16, words));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        FakePlatform::Reset();
        const std::string path = folder / "P.ECG";
        fixture::WriteFile(path, fixture::Picture(c.width, c.height));
        ASSERT_EQ(Run(path), DecodeSucceeded);

        EXPECT_EQ(record.imageCode, 48u);
        EXPECT_EQ(record.imageCount, 1u);
        EXPECT_EQ(record.reservedA, 0u);
        EXPECT_EQ(record.reservedB, 0u);
        ASSERT_EQ(FakePlatform::live.size(), 3u);
        EXPECT_EQ(FakePlatform::live[record.headerTable], sizeof(void*));
        EXPECT_EQ(FakePlatform::live[record.bitsTable], sizeof(void*));
        const std::uint32_t blockSize = (c.width + 3u) * c.height + 1068u;
        EXPECT_EQ(FakePlatform::live[record.headerTable[0]], blockSize);
        EXPECT_EQ(record.bitsTable[0], Block() + 1068);

        const std::uint8_t* b = Block();
        const std::uint8_t header[40] = {
            40, 0, 0, 0,
            static_cast<std::uint8_t>(c.width), static_cast<std::uint8_t>(c.width >> 8), 0, 0,
            static_cast<std::uint8_t>(c.height), static_cast<std::uint8_t>(c.height >> 8), 0, 0,
            1, 0, 8, 0, 0, 0, 0, 0};
        EXPECT_EQ(0, std::memcmp(b, header, 20));
        EXPECT_EQ(Le32(b + 20), c.stride * c.height);
        for (int i = 24; i < 40; ++i) EXPECT_EQ(b[i], 0) << "header byte " << i;
        for (int i = 0; i < 256; ++i) {
            const ColourEntry e = ExpandColourWord(words[static_cast<std::size_t>(i)]);
            EXPECT_EQ(0, std::memcmp(b + 40 + 4 * i, &e, 4)) << "colour " << i;
        }
        EXPECT_EQ(Le32(b + 1064), 0u);

        const std::uint8_t* pixels = b + 1068;
        for (std::uint32_t y = 0; y < c.height; ++y) {
            const std::uint8_t* row = pixels + (c.height - 1u - y) * c.stride;  // file row y
            for (std::uint32_t x = 0; x < c.stride; ++x) {
                const std::uint8_t expected = x < c.width ? fixture::PixelAt(x, y) : 0;
                ASSERT_EQ(row[x], expected) << "x " << x << " y " << y;
            }
        }
    }
}

TEST_F(Decode, ShortPictureLeavesMissingRowsAtIndexZero) {
    // 3 of 5 rows present: the tail's 32 bytes are then read as pixels too,
    // and whatever is left stays zero.
    const std::string path = folder / "S.ECG";
    const Bytes file = fixture::Picture(4, 5, 3);
    fixture::WriteFile(path, file);
    ASSERT_EQ(Run(path), DecodeSucceeded);
    const std::uint8_t* pixels = Block() + 1068;
    Bytes bottomUp(pixels, pixels + 20);
    Bytes expected(20, 0);
    for (std::size_t i = 0; i < file.size() && i < 20; ++i) expected[(4 - i / 4) * 4 + i % 4] = file[i];
    EXPECT_EQ(bottomUp, expected);
}

TEST_F(Decode, BlackTableWithoutPaletteAndPaletteSizesFromTheRightFile) {
    const std::string path = folder / "CAT.ECG";
    fixture::WriteFile(path, fixture::Picture(6, 3));
    // The companion is itself a picture: unusable, and its size must not
    // become the decoded picture's.
    fixture::WriteFile(folder / "CAT.EPL", fixture::Picture(100, 100));
    ASSERT_EQ(Run(path), DecodeSucceeded);
    EXPECT_EQ(Le32(Block() + 4), 6u);
    EXPECT_EQ(Le32(Block() + 8), 3u);
    for (int i = 40; i < 1068; ++i) ASSERT_EQ(Block()[i], 0) << "byte " << i;
}

TEST_F(Decode, WrongRecordSizeShowsTheMessageAndTouchesNothing) {
    const std::string path = folder / "A.ECG";
    fixture::WriteFile(path, fixture::Picture(2, 2));
    for (std::uint32_t size : {0u, 27u, 32u}) {
        FakePlatform::Reset();
        EXPECT_EQ(Run(path, size), DecodeFailed);
        EXPECT_EQ(FakePlatform::messages, 1);
        EXPECT_EQ(FakePlatform::lastMessage, texts::kRecordSizeError);
        EXPECT_TRUE(FakePlatform::requests.empty());
        EXPECT_EQ(record.headerTable, nullptr);
        EXPECT_EQ(record.imageCode, 0u);
    }
}

TEST_F(Decode, AnswersTwoForAnythingButAPicture) {
    fixture::WriteFile(folder / "A.BMP", Bytes{'B', 'M', 0, 0, 0, 0, 0, 0});
    fixture::WriteFile(folder / "A.EPL", fixture::EelPalette(16, 16, fixture::Words(256)));
    for (const char* name : {"A.BMP", "A.EPL", "missing.ECG"}) {
        FakePlatform::Reset();
        EXPECT_EQ(Run(folder / name), DecodeNotEcg) << name;
        EXPECT_TRUE(FakePlatform::requests.empty()) << name;
        EXPECT_EQ(FakePlatform::messages, 0) << name;
    }
}

TEST_F(Decode, EachFailedAllocationReleasesEveryEarlierBlock) {
    const std::string path = folder / "A.ECG";
    fixture::WriteFile(path, fixture::Picture(8, 8));
    for (int fail = 0; fail < 3; ++fail) {
        FakePlatform::Reset(fail);
        EXPECT_EQ(Run(path), DecodeFailed) << "allocation " << fail;
        EXPECT_EQ(FakePlatform::requests.size(), static_cast<std::size_t>(fail + 1));
        EXPECT_TRUE(FakePlatform::live.empty()) << "allocation " << fail;
    }
}

TEST_F(Decode, OversizedPictureFailsWithoutAWrappedAllocation) {
    const std::string path = folder / "HUGE.ECG";
    fixture::WriteFile(path, fixture::TailBytes({65535, 65535}));
    EXPECT_EQ(Run(path), DecodeFailed);
    EXPECT_TRUE(FakePlatform::live.empty());
    for (std::uint32_t bytes : FakePlatform::requests) EXPECT_EQ(bytes, sizeof(void*));
    EXPECT_EQ(BitmapBlockSize(65535, 65535), 65538ull * 65535ull + 1068ull);
}

}  // namespace
