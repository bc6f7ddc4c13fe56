/*
 * Tests the picture decoder on real files, with a recording platform in place of the system's.
 * Each test writes its files into a temporary folder, then `Run` hands a cleared record to
 * DecodeEcgFile, which allocates, releases and shows messages through FakePlatform. The tests then
 * look at the status and report, the record, the log of allocations and, through the shared block
 * checker, the bytes of the block. FakePlatform's state is static and shared by all tests, so it
 * is reset around each test and again between decodes within one.
 */
#include "host/decode.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <cstring>
#include <map>

#include "block_check.h"
#include "eel/palette.h"
#include "fixture_gtest.h"
#include "host/bitmap_block.h"
#include "host/plugin_texts.h"

namespace {

using fixture::Bytes;

// A platform that records every allocation, release and message, and can
// make the n-th allocation fail.
struct FakePlatform {
    // Blocks not yet released, with the size asked for. The platform's functions take no context
    // argument, so what they record has to be static.
    static inline std::map<void*, std::uint32_t> live;
    static inline std::vector<std::uint32_t> requests;
    static inline int failAt = -1;  // index into requests, or -1
    static inline int messages = 0;
    static inline std::string lastMessage;

    // Frees what a successful decode left behind, so the tests need not release those blocks
    // themselves. It does not clear `onThirdAllocation`; a test that sets the hook must unset it.
    static void Reset(int fail = -1) {
        for (auto& block : live) std::free(block.first);
        live.clear();
        requests.clear();
        failAt = fail;
        messages = 0;
        lastMessage.clear();
    }
    static inline std::function<void()> onThirdAllocation;

    // A request is noted before it can fail, so a refused one counts in `requests` too. The hook
    // runs before the third request is answered, while the decoder is still waiting for its block.
    static void* Allocate(std::uint32_t bytes) {
        requests.push_back(bytes);
        if (requests.size() == 3 && onThirdAllocation) onThirdAllocation();
        if (static_cast<int>(requests.size()) - 1 == failAt) return nullptr;
        // calloc may give null for 0 bytes, which would look like a refusal, so one byte is taken;
        // `live` still notes the 0 asked for.
        void* block = std::calloc(bytes == 0 ? 1 : bytes, 1);
        live[block] = bytes;
        return block;
    }
    static void Release(void* block) {
        // A failed ASSERT returns from here, so a pointer that is not in `live` never reaches
        // free.
        ASSERT_EQ(live.count(block), 1u) << "released a block it does not own";
        live.erase(block);
        std::free(block);
    }
    static void Show(const char* text) {
        ++messages;
        lastMessage = text;
    }
    static constexpr DecodePlatform kPlatform = {Allocate, Release, Show, UINT32_MAX};
};

class Decode : public ::testing::Test {
protected:
    void SetUp() override { FakePlatform::Reset(); }
    void TearDown() override { FakePlatform::Reset(); }

    DecodeStatus Run(const std::string& path, std::uint32_t size = kDecodeRecordSize) {
        // Cleared, so that fields the decoder leaves alone read as null or 0 afterwards.
        record = DecodeRecord{};
        record.size = size;
        report = DecodeEcgFile(path.c_str(), record, FakePlatform::kPlatform);
        return report.status;
    }
    const std::uint8_t* Block() const { return static_cast<const std::uint8_t*>(record.headerTable[0]); }
    // The first way the block differs from what `picture` and `colours` say.
    std::string BlockDifference(const Bytes& picture, const ColourTable& colours) const {
        // The size passed on is the one the decoder asked for, so a block of the wrong length
        // shows as a difference too.
        return blockcheck::FirstDifference(Block(), FakePlatform::live[record.headerTable[0]], picture, colours);
    }

    fixture::TempFolder folder;
    DecodeRecord record{};
    DecodeReport report;
};

TEST_F(Decode, BuildsBottomUpBitmapWithPaddedRows) {
    struct Case {
        std::uint16_t width, height;
    } cases[] = {{512, 512}, {5, 3}, {1, 1}, {4, 2}, {3, 2}, {7, 0}, {0, 4}};
    const std::vector<std::uint16_t> words = fixture::Words(256);
    fixture::WriteFile(folder / "P.EPL", fixture::EelPalette(16, 16, words));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        // Releases the blocks of the case before, so that the count of three below is of this
        // decode alone.
        FakePlatform::Reset();
        const std::string path = folder / "P.ECG";
        const Bytes picture = fixture::Picture(c.width, c.height);
        fixture::WriteFile(path, picture);
        ASSERT_EQ(Run(path), DecodeStatus::Decoded);

        EXPECT_EQ(record.imageCode, 48u);
        EXPECT_EQ(record.imageCount, 1u);
        EXPECT_EQ(record.reservedA, 0u);
        EXPECT_EQ(record.reservedB, 0u);
        // Two tables of one pointer each, and one block for header, colours and rows. The bits
        // pointer leads into that same block, at 40 + 256 * 4 + 4 = 1068.
        ASSERT_EQ(FakePlatform::live.size(), 3u);
        EXPECT_EQ(FakePlatform::live[record.headerTable], sizeof(void*));
        EXPECT_EQ(FakePlatform::live[record.bitsTable], sizeof(void*));
        EXPECT_EQ(record.bitsTable[0], Block() + 1068);
        EXPECT_EQ(BlockDifference(picture, model::TableOfWords(words)), "");
    }
}

TEST_F(Decode, ShortPictureLeavesMissingRowsAtIndexZero) {
    // 3 of 5 rows present: the tail's 32 bytes are then read as pixels too,
    // and whatever is left stays zero. One row short leaves the tail a row.
    for (const long rows : {3L, 4L, 0L}) {
        // The picture has 20 pixels, 4 to a row. With 3 rows the tail fills the 8 missing pixels,
        // with 4 rows the last 4, and with none its first 20 bytes are the whole picture.
        SCOPED_TRACE(std::to_string(rows) + " rows");
        FakePlatform::Reset();
        const std::string path = folder / "S.ECG";
        const Bytes picture = fixture::Picture(4, 5, rows);
        fixture::WriteFile(path, picture);
        ASSERT_EQ(Run(path), DecodeStatus::Decoded);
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
    ASSERT_EQ(Run(path), DecodeStatus::Decoded);
    EXPECT_EQ(BlockDifference(picture, ColourTable{}), "");
}

TEST_F(Decode, WrongRecordSizeShowsTheMessageAndTouchesNothing) {
    const std::string path = folder / "A.ECG";
    fixture::WriteFile(path, fixture::Picture(2, 2));
    // The size must match exactly: one that is larger is refused like one that is smaller.
    for (std::uint32_t size : {0u, 27u, 32u}) {
        FakePlatform::Reset();
        EXPECT_EQ(Run(path, size), DecodeStatus::WrongRecordSize);
        EXPECT_EQ(FakePlatform::messages, 1);
        EXPECT_EQ(FakePlatform::lastMessage, texts::kRecordSizeError);
        EXPECT_TRUE(FakePlatform::requests.empty());
        EXPECT_EQ(record.headerTable, nullptr);
        EXPECT_EQ(record.imageCode, 0u);
    }
}

TEST_F(Decode, SaysWhyAnythingButAPictureIsRefused) {
    fixture::WriteFile(folder / "A.BMP", Bytes{'B', 'M', 0, 0, 0, 0, 0, 0});
    fixture::WriteFile(folder / "A.EPL", fixture::EelPalette(16, 16, fixture::Words(256)));
    // One byte less than the 32-byte tail.
    fixture::WriteFile(folder / "SHORT.ECG", Bytes(31, 0));
    std::filesystem::create_directory(folder / "DIR.ECG");
    const struct {
        const char* name;
        DecodeStatus status;
        int error;
    } cases[] = {
        {"A.BMP", DecodeStatus::NotEcg, 0},
        {"A.EPL", DecodeStatus::NotEcg, 0},
        {"SHORT.ECG", DecodeStatus::NotEcg, 0},
        {"missing.ECG", DecodeStatus::CannotOpen, ENOENT},
        {"DIR.ECG", DecodeStatus::CannotOpen, EISDIR},
    };
    for (const auto& c : cases) {
        FakePlatform::Reset();
        EXPECT_EQ(Run(folder / c.name), c.status) << c.name;
        EXPECT_EQ(report.systemError, c.error) << c.name;
        // These files are refused before the first allocation and without a message; the caller
        // learns the reason from the report alone.
        EXPECT_TRUE(FakePlatform::requests.empty()) << c.name;
        EXPECT_EQ(FakePlatform::messages, 0) << c.name;
    }
}

TEST_F(Decode, PictureGoneBeforeItsRowsReleasesEverything) {
    const std::string path = folder / "GONE.ECG";
    fixture::WriteFile(path, fixture::Picture(8, 8));
    // Removes the file after it was recognised as a picture but before its rows are read. The
    // ENOENT below shows that the decoder opens it by name a second time.
    FakePlatform::onThirdAllocation = [&] { std::remove(path.c_str()); };
    EXPECT_EQ(Run(path), DecodeStatus::PictureGone);
    // The hook holds a reference to this test's `path` and outlasts a Reset, so it must go before
    // another test allocates.
    FakePlatform::onThirdAllocation = nullptr;
    EXPECT_EQ(report.systemError, ENOENT);
    EXPECT_EQ(FakePlatform::requests.size(), 3u);
    EXPECT_TRUE(FakePlatform::live.empty());
}

TEST_F(Decode, ReportsThePaletteUsedAndTheBytesRead) {
    const std::string path = folder / "CAT.ECG";
    fixture::WriteFile(path, fixture::Picture(4, 5, 3));  // 12 of 20 pixels, then the tail
    EXPECT_EQ(Run(path), DecodeStatus::Decoded);
    EXPECT_EQ(report.palette.origin, PaletteOrigin::None);
    EXPECT_STREQ(report.palette.name, "");
    EXPECT_EQ(report.bytesRead, 12u + 8u);  // the rows take 8 of the tail's bytes too
    FakePlatform::Reset();

    // 256 colours of two bytes each, with no header or tail.
    fixture::WriteFile(folder / "default.epl", Bytes(512, 0xFF));
    EXPECT_EQ(Run(path), DecodeStatus::Decoded);
    EXPECT_EQ(report.palette.origin, PaletteOrigin::DefaultPalette);
    EXPECT_EQ(report.palette.name, folder / "default.epl");
    FakePlatform::Reset();

    // default.epl is still in the folder, so this also shows that the picture's own palette is
    // preferred.
    fixture::WriteFile(folder / "CAT.EPL", fixture::EelPalette(16, 16, fixture::Words(256)));
    EXPECT_EQ(Run(path), DecodeStatus::Decoded);
    EXPECT_EQ(report.palette.origin, PaletteOrigin::Companion);
    EXPECT_EQ(report.palette.name, folder / "CAT.EPL");
    EXPECT_EQ(report.width, 4u);
    EXPECT_EQ(report.height, 5u);
}

TEST_F(Decode, EachFailedAllocationReleasesEveryEarlierBlock) {
    const std::string path = folder / "A.ECG";
    fixture::WriteFile(path, fixture::Picture(8, 8));
    for (int fail = 0; fail < 3; ++fail) {
        FakePlatform::Reset(fail);
        EXPECT_EQ(Run(path), DecodeStatus::AllocationRefused) << "allocation " << fail;
        // The decoder stops at the refused request: with `fail` at 2 there are three requests, and
        // two earlier blocks to give back.
        EXPECT_EQ(FakePlatform::requests.size(), static_cast<std::size_t>(fail + 1));
        EXPECT_TRUE(FakePlatform::live.empty()) << "allocation " << fail;
    }
}

TEST_F(Decode, OversizedPictureFailsWithoutAWrappedAllocation) {
    const std::string path = folder / "HUGE.ECG";
    // The file is nothing but a tail. Its 65535 rows, each padded to 65536 bytes, come to only
    // 65536 bytes less than 2^32, so a size worked out in 32 bits is close to wrapping to a small
    // number that could be allocated.
    fixture::WriteFile(path, fixture::TailBytes({65535, 65535}));
    EXPECT_EQ(Run(path), DecodeStatus::TooLarge);
    EXPECT_EQ(report.width, 65535u);
    EXPECT_EQ(report.height, 65535u);
    EXPECT_TRUE(FakePlatform::live.empty());
    // At most the small pointer tables may have been asked for; no request at all passes as well.
    for (std::uint32_t bytes : FakePlatform::requests) EXPECT_EQ(bytes, sizeof(void*));
}

}  // namespace
