// The one check of a decoded bitmap block, shared by the unit tests, the
// DLL tests and the decode fuzzer. It compares the block with what the
// picture's own bytes say, read by the independent model of the format
// (eel_model.h), and with the colour table the caller expects:
//   the block's size, (width + 3) x height + 1068 bytes;
//   the 40-byte header (bottom-up, 8 bits, uncompressed, the image size);
//   the 256 colours; four zero bytes at 1064;
//   the rows from 1068 on, the file's top row last, each holding the bytes
//   the file delivers from row x width on (a short file's tail, then
//   nothing), then zeros up to its multiple of 4;
//   zeros from the end of the rows to the end of the block.
// FirstDifference says the first thing that differs, in words, or returns
// an empty string when the block agrees throughout.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "eel/colour.h"
#include "eel_fixture.h"
#include "eel_model.h"

namespace blockcheck {

using fixture::Bytes;

namespace detail {

inline std::string Hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(value));
    return text;
}

inline std::string Number(std::uint64_t value) { return std::to_string(value); }

// Where the first non-zero byte of `count` bytes is, or `count`. One pass:
// all bytes are zero when the first is and each equals the next.
inline std::uint64_t FirstNonZero(const std::uint8_t* bytes, std::uint64_t count) {
    if (count == 0) return 0;
    if (bytes[0] == 0 && std::memcmp(bytes, bytes + 1, static_cast<std::size_t>(count - 1)) == 0) return count;
    std::uint64_t at = 0;
    while (bytes[at] == 0) ++at;
    return at;
}

inline std::string HeaderDifference(const std::uint8_t* block, const model::Tail& tail) {
    const std::uint32_t stride = (std::uint32_t{tail.width} + 3u) / 4u * 4u;
    const struct {
        const char* name;
        std::uint32_t expected;
    } fields[10] = {
        {"biSize", 40},
        {"biWidth", tail.width},
        {"biHeight (positive: bottom-up)", tail.height},
        {"biPlanes and biBitCount", 1u | 8u << 16},
        {"biCompression", 0},
        {"biSizeImage", stride * tail.height},
        {"biXPelsPerMeter", 0},
        {"biYPelsPerMeter", 0},
        {"biClrUsed", 0},
        {"biClrImportant", 0},
    };
    for (std::uint32_t i = 0; i < 10; ++i) {
        const std::uint32_t actual = fixture::Le32(block + 4 * i);
        if (actual != fields[i].expected)
            return std::string("header field ") + fields[i].name + " (bytes " + Number(4 * i) + "-" +
                   Number(4 * i + 3) + ") is " + Number(actual) + ", expected " + Number(fields[i].expected);
    }
    return "";
}

inline std::string Describe(const ColourEntry& entry) {
    return "blue " + Hex(entry.blue) + " green " + Hex(entry.green) + " red " + Hex(entry.red) + " reserved " +
           Hex(entry.zero);
}

inline std::string TableDifference(const std::uint8_t* block, const ColourTable& colours) {
    if (std::memcmp(block + 40, &colours, sizeof colours) == 0) return "";
    for (std::uint32_t i = 0; i < 256; ++i) {
        ColourEntry actual;
        std::memcpy(&actual, block + 40 + 4 * i, sizeof actual);
        const ColourEntry& expected = colours.entries[i];
        if (std::memcmp(&actual, &expected, sizeof actual) != 0)
            return "colour " + Number(i) + " (bytes " + Number(40 + 4 * i) + "-" + Number(43 + 4 * i) + ") is " +
                   Describe(actual) + ", expected " + Describe(expected);
    }
    return "";
}

// File row y (top row first) lies in bitmap row height - 1 - y.
inline std::string RowDifference(const std::uint8_t* block, const Bytes& picture, const model::Tail& tail,
                                 std::uint32_t y) {
    const std::uint32_t stride = (std::uint32_t{tail.width} + 3u) / 4u * 4u;
    const std::uint64_t rowStart = 1068 + std::uint64_t{tail.height - 1u - y} * stride;
    const std::uint8_t* row = block + rowStart;
    const std::size_t delivered = model::DeliveredBytes(picture, tail.width, y);
    const std::uint64_t fileStart = std::uint64_t{y} * tail.width;
    // Only spelled out once something differs: the fuzzer checks millions of rows.
    const auto where = [&] {
        return "file row " + Number(y) + " (bitmap row " + Number(tail.height - 1u - y) + ", from block byte " +
               Number(rowStart) + ")";
    };
    // Bytes delivered lie inside the file, so their offset fits a size_t.
    const std::uint8_t* expected = delivered > 0 ? picture.data() + static_cast<std::size_t>(fileStart) : nullptr;
    if (delivered > 0 && std::memcmp(row, expected, delivered) != 0) {
        std::size_t x = 0;
        while (row[x] == expected[x]) ++x;
        return where() + ", pixel " + Number(x) + " is " + Hex(row[x]) + ", expected " + Hex(expected[x]) +
               " (file byte " + Number(fileStart + x) + ")";
    }
    const std::uint64_t x = delivered + FirstNonZero(row + delivered, stride - delivered);
    if (x == stride) return "";
    if (x < tail.width)
        return where() + ", pixel " + Number(x) + " is " + Hex(row[x]) + ", expected 0: the file of " +
               Number(picture.size()) + " bytes ends before it";
    return where() + ", padding byte " + Number(x) + " is " + Hex(row[x]) + ", expected 0";
}

// How many file rows, from the top, get at least one byte of the file.
inline std::uint32_t RowsWithBytes(const Bytes& picture, const model::Tail& tail) {
    if (tail.width == 0) return 0;
    const std::uint64_t rows = (std::uint64_t{picture.size()} + tail.width - 1) / tail.width;
    return rows < tail.height ? static_cast<std::uint32_t>(rows) : tail.height;
}

}  // namespace detail

inline std::string FirstDifference(const std::uint8_t* block, std::uint64_t blockSize, const Bytes& picture,
                                   const ColourTable& colours) {
    using namespace detail;
    const model::Tail tail = model::ReadTail(picture);
    if (tail.kind != model::Kind::Image) return "the picture's bytes are no ECG picture by their tail";
    if (block == nullptr) return "there is no block";
    const std::uint32_t stride = (std::uint32_t{tail.width} + 3u) / 4u * 4u;
    const std::uint64_t expectedSize = (std::uint64_t{tail.width} + 3u) * tail.height + 1068u;
    if (blockSize != expectedSize)
        return "the block is " + Number(blockSize) + " bytes, expected " + Number(expectedSize) + " for " +
               Number(tail.width) + " x " + Number(tail.height);

    std::string difference = HeaderDifference(block, tail);
    if (difference.empty()) difference = TableDifference(block, colours);
    if (!difference.empty()) return difference;
    if (fixture::Le32(block + 1064) != 0)
        return "the four bytes at 1064, before the rows, are " + Hex(fixture::Le32(block + 1064)) + ", expected 0";
    // File rows past the end of the file get nothing: they are the bitmap's
    // lowest rows, one stretch of zeros from 1068 on.
    const std::uint32_t rowsWithBytes = RowsWithBytes(picture, tail);
    for (std::uint32_t y = 0; y < rowsWithBytes; ++y) {
        difference = RowDifference(block, picture, tail, y);
        if (!difference.empty()) return difference;
    }
    const std::uint64_t emptyRowsEnd = 1068 + std::uint64_t{stride} * (tail.height - rowsWithBytes);
    const std::uint64_t nonZero = 1068 + FirstNonZero(block + 1068, emptyRowsEnd - 1068);
    if (nonZero != emptyRowsEnd)
        return RowDifference(block, picture, tail, tail.height - 1u - static_cast<std::uint32_t>((nonZero - 1068) / stride));
    const std::uint64_t rowsEnd = 1068 + std::uint64_t{stride} * tail.height;
    const std::uint64_t past = rowsEnd + FirstNonZero(block + rowsEnd, blockSize - rowsEnd);
    if (past != blockSize)
        return "block byte " + Number(past) + ", past the last row (which ends at " + Number(rowsEnd) + "), is " +
               Hex(block[past]) + ", expected 0";
    return "";
}

}  // namespace blockcheck
