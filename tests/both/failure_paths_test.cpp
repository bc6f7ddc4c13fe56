// How a decode refuses or fails, as the host sees it, run against the
// native block decode and against the real DLL alike (host_harness.h): the
// answer, what is asked of memory, what is released, and that the record's
// size is checked first.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "fixture_gtest.h"
#include "host_harness.h"

namespace {

// The record may still hold the blocks of the last decode. lastResult_ tells whether it does, so
// they are released once: before the next decode, in StartCase or at teardown.
class FailurePaths : public ::testing::Test {
protected:
    void SetUp() override { harness::Reset(); }
    void TearDown() override { ReleaseIfDecoded(); }

    // A case of its own: the last success handed back, nothing seen yet.
    void StartCase() {
        // Released before the reset, so that these frees do not count in the new case.
        ReleaseIfDecoded();
        harness::Reset();
    }

    int Decode(const std::string& path, std::uint32_t size = 28) {
        // The record holds the pointers to the last success's blocks, so they are released before
        // the fill overwrites them.
        ReleaseIfDecoded();
        // A host hands over whatever was in memory.
        std::memset(&record, 0xA5, sizeof record);
        record.size = size;
        lastResult_ = harness::Decode(path, record);
        return lastResult_;
    }

    fixture::TempFolder folder;
    DecodeRecord record{};

private:
    void ReleaseIfDecoded() {
        if (lastResult_ == 1) harness::ReleaseResult(record);
        // -1 is none of the answers 0, 1 and 2, so a second call in a row releases nothing.
        lastResult_ = -1;
    }
    int lastResult_ = -1;
};

// The file is a valid picture, so the size alone causes the 0. 27 and 29 sit on either side of the
// accepted 28.
TEST_F(FailurePaths, WrongRecordSizeShowsTheMessageAndTouchesNothing) {
    const std::string path = folder / "CAT.ECG";
    fixture::WriteFile(path, fixture::Picture(4, 4));
    for (std::uint32_t size : {0u, 27u, 29u, 32u, 0xFFFFFFFFu}) {
        StartCase();
        EXPECT_EQ(Decode(path, size), 0) << size;
        const harness::Seen seen = harness::WhatWasSeen();
        EXPECT_EQ(seen.messages, 1) << size;
        EXPECT_TRUE(seen.allocations.empty()) << size;
        EXPECT_EQ(record.size, size) << "the record is left alone";
        EXPECT_EQ(record.imageCode, 0xA5A5A5A5u) << "the record is left alone";
        EXPECT_EQ(record.imageCount, 0xA5A5A5A5u) << "the record is left alone";
    }
}

TEST_F(FailurePaths, AnythingButAPictureIsAnsweredTwoWithNothingAllocated) {
    using fixture::Bytes;
    fixture::WriteFile(folder / "A.BMP", Bytes{'B', 'M', 54, 0, 0, 0, 0, 0, 0, 0});
    fixture::WriteFile(folder / "A.EPL", fixture::EelPalette(16, 16, fixture::Words(256)));
    // The 16 bytes are enough pixels for 4 x 4, so only the tail's text can cause the refusal.
    fixture::WriteFile(folder / "OTHER.ECG", fixture::Concat(Bytes(16, 1), fixture::TailBytes({4, 4, "EEL ", ".ECX"})));
    // The explicit length keeps the NUL as the fourth character; a plain literal would end before
    // it.
    fixture::WriteFile(folder / "NUL.ECG", fixture::Concat(Bytes(16, 1), fixture::TailBytes({4, 4, std::string("EEL\0", 4)})));
    fixture::WriteFile(folder / "TINY.ECG", Bytes(20, 0));
    // One byte short of the 32-byte tail.
    fixture::WriteFile(folder / "SHORT.ECG", Bytes(31, 0));
    std::filesystem::create_directory(folder / "DIR.ECG");
    for (const char* name : {"A.BMP", "A.EPL", "OTHER.ECG", "NUL.ECG", "TINY.ECG", "SHORT.ECG", "DIR.ECG", "MISSING.ECG"}) {
        StartCase();
        EXPECT_EQ(Decode(folder / name), 2) << name;
        const harness::Seen seen = harness::WhatWasSeen();
        EXPECT_TRUE(seen.allocations.empty()) << name;
        EXPECT_EQ(seen.messages, 0) << name;
    }
}

// The refused request is counted too: with fail = 2, three requests are seen, the two tables are
// freed and no block stays live.
TEST_F(FailurePaths, EachFailedAllocationReleasesTheEarlierBlocks) {
    const std::string path = folder / "CAT.ECG";
    fixture::WriteFile(path, fixture::Picture(16, 16));
    for (int fail = 0; fail < 3; ++fail) {
        StartCase();
        harness::FailAllocation(fail);
        EXPECT_EQ(Decode(path), 0) << "allocation " << fail;
        const harness::Seen seen = harness::WhatWasSeen();
        EXPECT_EQ(seen.allocations.size(), static_cast<std::size_t>(fail + 1)) << "allocation " << fail;
        EXPECT_EQ(seen.frees, fail) << "allocation " << fail;
        EXPECT_EQ(seen.liveBlocks, 0) << "allocation " << fail;
        EXPECT_EQ(seen.messages, 0) << "allocation " << fail;
    }
}

// A block takes (width + 3) x height + 1068 bytes. For 65535 x 65535 that is 4295033898, which
// would wrap to 66602 in 32 bits and look like a small request.
TEST_F(FailurePaths, OversizedPictureFailsWithoutAWrappedBlock) {
    // 65535 x 65535 needs more than 32 bits; 65535 x 1 and 1 x 65535 fit.
    const struct {
        std::uint16_t width, height;
        int result;
    } cases[] = {{65535, 65535, 0}, {65535, 1, 1}, {1, 65535, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        StartCase();
        const std::string path = folder / "HUGE.ECG";
        // Only the tail is written. The block size follows from it, and missing rows do not fail a
        // decode.
        fixture::WriteFile(path, fixture::TailBytes({c.width, c.height}));
        EXPECT_EQ(Decode(path), c.result);
        const harness::Seen seen = harness::WhatWasSeen();
        if (c.result == 0) {
            for (std::uint32_t bytes : seen.allocations) EXPECT_EQ(bytes, sizeof(void*)) << "only the two tables may be asked for";
            EXPECT_EQ(seen.liveBlocks, 0);
        } else {
            ASSERT_EQ(seen.allocations.size(), 3u);
            // 65535 x 1 gives 66606 bytes and 1 x 65535 gives 263208.
            EXPECT_EQ(seen.allocations[2], (std::uint32_t{c.width} + 3u) * c.height + 1068u);
        }
    }
}

TEST_F(FailurePaths, PictureGoneBeforeItsRowsAreReadReleasesAllThreeBlocks) {
    const std::string path = folder / "CAT.ECG";
    fixture::WriteFile(path, fixture::Picture(8, 8));
    // The probe still succeeds, so all three blocks exist when the second open fails. That answers
    // 0, while a file that cannot be opened at the start answers 2.
    harness::FailReopen(path);
    EXPECT_EQ(Decode(path), 0);
    const harness::Seen seen = harness::WhatWasSeen();
    EXPECT_EQ(seen.allocations.size(), 3u);
    EXPECT_EQ(seen.frees, 3);
    EXPECT_EQ(seen.liveBlocks, 0);
}

}  // namespace
