// The decode from memory, as the browser's page runs it: a picture's bytes
// read as a picture (its colours the grey ramp), one dropped file's bytes
// taken as its palette when they are one, then the rows, top-down or
// bottom-up and with room to spare as the layout byte says. The result is
// compared with the independent model: the status, the colours, every
// row's bytes, nothing written beside the rows. Pictures of more than
// kMaxPixels pixels or kMaxRows rows are read no further than their tail;
// the rows go into one buffer kept for the whole run, at its end, so
// AddressSanitizer sees a write past the last row.
#include <cstring>
#include <vector>

#include "decode/ecg_decode.h"
#include "decode/memory_source.h"
#include "decode_input.h"
#include "eel/palette_bytes.h"
#include "eel_model.h"
#include "fuzz_check.h"

namespace {

using fixture::Bytes;

// An input is a few KiB, so every way a file can end inside a picture
// (before the first row, within a row, on a row's end) fits in 64 Ki
// pixels and 1024 rows of four or more, as does the widest (65535 x 1); a
// larger or taller picture only adds rows of index 0 past the file, filled
// by the same loop, and checking those cost most of each run (a picture of
// 1 x 55040 took milliseconds a run). The decode target reads pictures up
// to 2 MiB, the tallest among them.
constexpr std::size_t kMaxPixels = 1u << 16;
constexpr std::uint32_t kMaxRows = 1024;
constexpr std::size_t kMaxPadding = 3;
constexpr std::uint8_t kUntouched = 0xA5;
const std::uint8_t kZeros[65535] = {};  // a row past the file's end

std::uint8_t* RowBuffer(std::size_t bytes) {
    static std::vector<std::uint8_t> buffer(kMaxPixels + (std::size_t{kMaxPadding} << 16) + 1);
    return buffer.data() + buffer.size() - bytes;
}

// Each row's bytes are the file's from y x width on, index 0 past its end;
// the padding after each row is as the caller left it.
void CheckRows(const Bytes& file, const EcgPicture& picture, const std::uint8_t* memory, std::size_t stride,
               bool bottomUp) {
    const std::uint16_t width = picture.width;
    std::uint64_t delivered = 0;
    for (std::uint32_t y = 0; y < picture.height; ++y) {
        const std::uint8_t* row = memory + (bottomUp ? picture.height - 1u - y : y) * stride;
        const std::size_t got = model::DeliveredBytes(file, width, y);
        if (got > 0) FUZZ_CHECK(std::memcmp(row, file.data() + std::size_t{y} * width, got) == 0);
        FUZZ_CHECK(std::memcmp(row + got, kZeros, width - got) == 0);
        for (std::size_t x = width; x < stride; ++x) FUZZ_CHECK(row[x] == kUntouched);
        delivered += got;
    }
    FUZZ_CHECK(picture.bytesRead == delivered);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const decodeinput::Input input = decodeinput::Parse(data, size);
    const std::size_t padding = input.placement;  // 0 to 3 bytes beyond each row
    const bool bottomUp = input.failingAllocation & 1u;
    const model::Tail tail = model::ReadTail(input.picture);

    MemorySource source(input.picture.data(), input.picture.size());
    EcgPicture picture = ReadEcgPicture(source, nullptr, GreyRampTable());
    if (tail.kind != model::Kind::Image) {
        FUZZ_CHECK(picture.status == EcgStatus::NotEcg);
        return 0;
    }
    FUZZ_CHECK(picture.status == EcgStatus::Decoded);
    FUZZ_CHECK(picture.width == tail.width && picture.height == tail.height);
    FUZZ_CHECK(picture.palette.origin == PaletteOrigin::None);

    const std::optional<ColourTable> palette = model::PaletteOf(input.palette);
    FUZZ_CHECK(PaletteFromBytes(input.palette.data(), input.palette.size(), picture.colours) == palette.has_value());
    FUZZ_CHECK(model::SameTable(picture.colours, palette ? *palette : model::GreyRamp()));

    if (PixelCount(picture) > kMaxPixels || picture.height > kMaxRows) return 0;
    const std::size_t stride = picture.width + padding;
    const std::size_t bytes = stride * picture.height;
    std::uint8_t* memory = RowBuffer(bytes);
    if (padding > 0) std::memset(memory, kUntouched, bytes);
    const RowLayout rows = bottomUp ? BottomUpRows(memory, stride, picture.height) : TopDownRows(memory, stride);
    FUZZ_CHECK(ReadEcgRows(source, picture, rows) == EcgStatus::Decoded);
    CheckRows(input.picture, picture, memory, stride, bottomUp);
    return 0;
}
