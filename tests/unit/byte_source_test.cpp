// What every source shares: bytes from memory and from a file stream at
// any offset and at their end, and the one read-until-full loop over
// devices that deliver in pieces.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "decode/read_until_full.h"
#include "eel/byte_source.h"
#include "eel/stream_bytes.h"

namespace {

TEST(MemoryBytes, ReadsAtAnyOffsetAndNothingPastTheEnd) {
    const std::uint8_t bytes[] = {1, 2, 3, 4, 5};
    MemoryBytes source(bytes, sizeof bytes);
    std::uint64_t size = 0;
    ASSERT_TRUE(source.Size(size));
    EXPECT_EQ(size, 5u);
    const struct {
        std::uint64_t offset;
        std::size_t count;
        std::vector<std::uint8_t> expected;
    } cases[] = {
        {0, 5, {1, 2, 3, 4, 5}}, {3, 5, {4, 5}}, {4, 1, {5}},          {5, 3, {}},
        {0, 0, {}},              {6, 1, {}},     {UINT64_MAX, 4, {}}, {UINT64_MAX - 2, 8, {}},
    };
    for (const auto& c : cases) {
        std::vector<std::uint8_t> into(c.count + 1, 0xA5);
        const std::size_t got = source.ReadAt(c.offset, into.data(), c.count);
        ASSERT_EQ(got, c.expected.size()) << c.offset;
        EXPECT_EQ(std::vector<std::uint8_t>(into.begin(), into.begin() + static_cast<long>(got)), c.expected);
        for (std::size_t i = got; i < into.size(); ++i) EXPECT_EQ(into[i], 0xA5) << "written past what was read";
    }
}

// The last bytes (the tail's read) and reads at any offset after them, from
// memory and from a file stream alike: all of them or nothing, and a
// stream positioned again wherever the last read left it.
TEST(ByteSources, ReadTheLastBytesAllOrNothingAndAnyOffsetAfter) {
    for (const std::size_t size : {std::size_t{0}, std::size_t{31}, std::size_t{32}, std::size_t{33}, std::size_t{600}}) {
        std::vector<std::uint8_t> bytes(size);
        for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
        std::FILE* file = std::tmpfile();
        ASSERT_NE(file, nullptr);
        if (size > 0) {  // no buffer for none
            ASSERT_EQ(std::fwrite(bytes.data(), 1, size, file), size);
        }
        std::rewind(file);
        MemoryBytes memory(bytes.data(), bytes.size());
        StreamBytes stream(file);
        for (ByteSource* source : {static_cast<ByteSource*>(&memory), static_cast<ByteSource*>(&stream)}) {
            SCOPED_TRACE(std::to_string(size) + (source == &memory ? " bytes in memory" : " bytes in a file"));
            std::uint8_t last[32];
            std::memset(last, 0xA5, sizeof last);
            ASSERT_EQ(source->ReadLast(last, sizeof last), size >= 32);
            if (size >= 32) {
                EXPECT_EQ(std::memcmp(last, bytes.data() + size - 32, 32), 0);
            }
            std::uint64_t told = 0;
            ASSERT_TRUE(source->Size(told));
            EXPECT_EQ(told, size);
            // Forward from the start, in pieces, then once more at 1.
            std::vector<std::uint8_t> got(size + 8, 0xA5);
            std::size_t at = 0;
            while (const std::size_t n = source->ReadAt(at, got.data() + at, 5)) at += n;
            EXPECT_EQ(at, size);
            EXPECT_EQ(std::vector<std::uint8_t>(got.begin(), got.begin() + static_cast<long>(size)), bytes);
            if (size > 1) {
                std::uint8_t second = 0;
                EXPECT_EQ(source->ReadAt(1, &second, 1), 1u);
                EXPECT_EQ(second, bytes[1]);
            }
        }
        std::fclose(file);
    }
}

// A device that hands over its bytes in pieces of at most `piece`, may
// claim more than it was asked for, and may fail after `failAfter` bytes.
struct PiecewiseDevice {
    std::vector<std::uint8_t> bytes;
    std::size_t piece;
    bool overClaims = false;
    std::size_t failAfter = SIZE_MAX;
    std::size_t next = 0;
    int calls = 0;

    long long operator()(std::uint8_t* into, std::size_t count) {
        ++calls;
        if (next >= failAfter) return -1;
        std::size_t n = count < piece ? count : piece;
        if (n > bytes.size() - next) n = bytes.size() - next;
        for (std::size_t i = 0; i < n; ++i) into[i] = bytes[next + i];
        next += n;
        return static_cast<long long>(overClaims && n > 0 ? n + 100 : n);
    }
};

TEST(ReadUntilFull, AsksAgainUntilFullAtTheEndOrOnFailure) {
    const std::vector<std::uint8_t> ten = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    const struct {
        const char* what;
        PiecewiseDevice device;
        std::size_t count;
        std::size_t expected;
    } cases[] = {
        {"one byte at a time", {ten, 1}, 10, 10},
        {"pieces of 3", {ten, 3}, 8, 8},
        {"asked past the end", {ten, 4}, 16, 10},
        {"a claim beyond the count held to it", {ten, 10, true}, 6, 6},
        {"failing part-way", {ten, 2, false, 4}, 10, 4},
        {"nothing asked", {ten, 2}, 0, 0},
    };
    for (auto c : cases) {
        std::vector<std::uint8_t> into(c.count + 1, 0xA5);
        const std::size_t got = ReadUntilFull(into.data(), c.count, c.device);
        EXPECT_EQ(got, c.expected) << c.what;
        for (std::size_t i = 0; i < got; ++i) EXPECT_EQ(into[i], ten[i]) << c.what << ", byte " << i;
        EXPECT_EQ(into[c.count], 0xA5) << c.what << ": written past the count";
    }
}

}  // namespace
