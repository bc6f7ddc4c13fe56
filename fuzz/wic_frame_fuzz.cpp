// The WIC decoder's frame (integrations/explorer): CopyPixels' rectangle,
// stride and buffer size as any WIC client may give them, over the stream
// reader on a fake COM stream that delivers the file in pieces and may fail
// part-way, after the decoder's check of the tail's size. Input: the piece size (1 byte), where reading starts to fail
// (2 bytes, 0xFFFF: never), the rectangle's x, y, width and height (4
// bytes each, little-endian, signed as WICRect), the stride beyond the
// width (1 byte), the buffer's size against what the rows need (1 byte,
// signed); the rest is the file. Refused arguments leave the buffer as it
// was; accepted ones fill the rectangle with the file's bytes at their
// places (index 0 past its end, or also 0 where the stream failed) and
// leave every byte between the rows alone.
#include <algorithm>
#include <cstring>
#include <vector>

#include "decode/ecg_decode.h"
#include "eel_model.h"
#include "fake_stream.h"
#include "frame_pixels.h"
#include "fuzz_check.h"
#include "stream_source.h"

namespace {

constexpr std::size_t kHeader = 3 + 16 + 2;
constexpr std::uint64_t kNeverFails = 0xFFFF;
// A buffer no larger than this is made; larger rows are claimed this size
// and must be refused as too small.
constexpr std::uint64_t kMostBuffer = 1u << 20;
constexpr std::uint8_t kUntouched = 0xA5;

std::int32_t Int32At(const std::uint8_t* at) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
                                     static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < kHeader) return 0;
    const ULONG piece = data[0] + 1u;
    const std::uint64_t failFrom = data[1] | std::uint64_t{data[2]} << 8;
    const FrameArea rect = {Int32At(data + 3), Int32At(data + 7), Int32At(data + 11), Int32At(data + 15)};
    const std::uint32_t padding = data[19];
    const int slack = static_cast<std::int8_t>(data[20]);
    const fixture::Bytes file(data + kHeader, data + size);
    FakeStream stream(file.data(), file.size(), piece, failFrom == kNeverFails ? UINT64_MAX : failFrom);
    StreamSource source(&stream);

    const EcgPicture picture = ReadEcgPicture(source, nullptr, GreyRampTable());
    if (picture.status != EcgStatus::Decoded) return 0;
    // As the decoder's Initialize: only a frame a viewer can hold has pixels to copy.
    const std::uint64_t pixels = std::uint64_t{picture.width} * picture.height;
    const FrameSize frame = FrameSizeOf(picture);
    FUZZ_CHECK(frame == (pixels == 0 ? FrameSize::Empty : pixels * 4 > 0xFFFFFFFFu ? FrameSize::TooLarge : FrameSize::Fits));
    if (frame != FrameSize::Fits) return 0;
    const bool inside = rect.x >= 0 && rect.y >= 0 && rect.width >= 0 && rect.height >= 0 &&
                        std::int64_t{rect.x} + rect.width <= picture.width &&
                        std::int64_t{rect.y} + rect.height <= picture.height;
    const std::uint64_t columns = inside ? static_cast<std::uint64_t>(rect.width) : 0;
    const std::uint64_t rows = inside ? static_cast<std::uint64_t>(rect.height) : 0;
    const std::uint64_t stride = columns + padding;
    const std::uint64_t needed = rows == 0 ? 0 : stride * (rows - 1) + columns;
    std::int64_t claimed = static_cast<std::int64_t>(std::min(needed, kMostBuffer)) + slack;
    if (claimed < 0) claimed = 0;
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(claimed) + 1, kUntouched);
    buffer.resize(static_cast<std::size_t>(claimed));  // exactly the size claimed, for ASan
    std::uint8_t* at = buffer.empty() ? nullptr : buffer.data();

    const FrameCopy copied = CopyFramePixels(source, picture, rect, static_cast<std::uint32_t>(stride),
                                             static_cast<std::uint32_t>(claimed), at);
    const bool empty = inside && (columns == 0 || rows == 0);
    FrameCopy expected = FrameCopy::Copied;
    if (!inside) expected = FrameCopy::BadArgument;
    else if (empty) expected = FrameCopy::Copied;
    else if (at == nullptr) expected = FrameCopy::BadArgument;
    else if (needed > static_cast<std::uint64_t>(claimed)) expected = FrameCopy::BufferTooSmall;
    FUZZ_CHECK(copied == expected);
    if (copied != FrameCopy::Copied || empty) {
        for (std::uint8_t b : buffer) FUZZ_CHECK(b == kUntouched);
        return 0;
    }
    const bool failed = FAILED(source.Failure());
    for (std::uint64_t y = 0; y < rows; ++y)
        for (std::uint64_t x = 0; x < stride && y * stride + x < buffer.size(); ++x) {
            const std::uint8_t got = buffer[static_cast<std::size_t>(y * stride + x)];
            if (x >= columns) {
                FUZZ_CHECK(got == kUntouched);
                continue;
            }
            const std::uint64_t offset =
                (static_cast<std::uint64_t>(rect.y) + y) * picture.width + static_cast<std::uint64_t>(rect.x) + x;
            const std::uint8_t byte = offset < file.size() ? file[static_cast<std::size_t>(offset)] : 0;
            FUZZ_CHECK(got == byte || (failed && got == 0));
        }
    for (std::size_t i = static_cast<std::size_t>(needed); i < buffer.size(); ++i) FUZZ_CHECK(buffer[i] == kUntouched);
    return 0;
}
