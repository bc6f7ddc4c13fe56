// The Explorer handler's stream reader (integrations/explorer), built
// natively over a fake COM stream: any file handed over as a stream that
// delivers it in pieces and may fail part-way, as a network file or a
// failing disk does. The first byte of the input gives the piece size, the
// next two where reading starts to fail (0xFFFF: never); the rest is the
// file. The decode must say what the model says of the file; rows the
// stream delivered are the file's bytes, the rest index 0, and a stream
// that failed is said to have failed. Pictures of more than kMaxPixels
// pixels or kMaxRows rows are read no further than their tail.
#include <algorithm>
#include <cstring>
#include <vector>

#include "decode/ecg_decode.h"
#include "eel_model.h"
#include "fake_stream.h"
#include "fuzz_check.h"
#include "stream_source.h"

namespace {

using fixture::Bytes;

// Small: a piece can be one byte, so every pixel may cost a read of its
// own; the decode targets take the large pictures.
constexpr std::size_t kMaxPixels = 1u << 16;
// Each row is a read of its own. An input is a few KiB, so 1024 rows of
// four or more pixels reach every byte of the file and every place a
// failure can start; more rows are only reads from a stream run dry, the
// same path each time, and a picture of 1 x 57344 spent a millisecond on
// them in every run the fuzzer gave it.
constexpr std::uint32_t kMaxRows = 1024;
constexpr std::uint64_t kNeverFails = 0xFFFF;
const std::uint8_t kZeros[65535] = {};

std::uint8_t* RowBuffer(std::size_t bytes) {
    static std::vector<std::uint8_t> buffer(kMaxPixels);
    return buffer.data() + buffer.size() - bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const ULONG piece = data[0] + 1u;
    const std::uint64_t failFrom = data[1] | std::uint64_t{data[2]} << 8;
    const Bytes file(data + 3, data + size);
    FakeStream stream(file.data(), file.size(), piece, failFrom == kNeverFails ? UINT64_MAX : failFrom);
    StreamSource source(&stream);

    EcgPicture picture = ReadEcgPicture(source, nullptr, GreyRampTable());
    const model::Tail tail = model::ReadTail(file);
    if (FAILED(source.Failure())) return 0;  // refused, whatever it read
    if (tail.kind != model::Kind::Image) {
        FUZZ_CHECK(picture.status == EcgStatus::NotEcg);
        return 0;
    }
    FUZZ_CHECK(picture.status == EcgStatus::Decoded);
    FUZZ_CHECK(picture.width == tail.width && picture.height == tail.height);
    if (PixelCount(picture) > kMaxPixels || picture.height > kMaxRows) return 0;

    std::uint8_t* rows = RowBuffer(static_cast<std::size_t>(PixelCount(picture)));
    FUZZ_CHECK(ReadEcgRows(source, picture, TopDownRows(rows, picture.width)) == EcgStatus::Decoded);
    // Rows laid one after the other: the file's first bytes, as many as the
    // stream delivered before its end (or its failure), then index 0.
    const std::uint64_t pixels = PixelCount(picture);
    const std::uint64_t whole = std::min<std::uint64_t>(file.size(), pixels);
    const std::uint64_t delivered = picture.bytesRead;
    if (FAILED(source.Failure())) FUZZ_CHECK(delivered <= whole);
    else FUZZ_CHECK(delivered == whole);
    if (delivered > 0) FUZZ_CHECK(std::memcmp(rows, file.data(), static_cast<std::size_t>(delivered)) == 0);
    for (std::uint64_t at = delivered; at < pixels; at += sizeof kZeros) {
        const std::uint64_t span = std::min<std::uint64_t>(pixels - at, sizeof kZeros);
        FUZZ_CHECK(std::memcmp(rows + at, kZeros, static_cast<std::size_t>(span)) == 0);
    }
    return 0;
}
