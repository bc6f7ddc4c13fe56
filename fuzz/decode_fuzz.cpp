// The whole decode of a picture with its companion palette, as the library
// runs it, over blocks from calloc. Blocks over kMaxBlock are refused, as a
// host out of memory would, so no input can allocate without bound. On
// every failure no block may be left; on success exactly the three blocks
// exist and hold what the files say, byte for byte. No file stays open.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>

#include "decode_input.h"
#include "eel_model.h"
#include "host/decode.h"
#include "input_files.h"

namespace {

using fixture::Bytes;

constexpr std::uint32_t kMaxBlock = 2u << 20;  // up to a 1446 x 1446 picture

// The platform: tracks every live block and can refuse the n-th request.
struct Blocks {
    static inline std::map<void*, std::uint32_t> live;
    static inline unsigned requests = 0;
    static inline unsigned failing = 0;  // 1-based; 0 fails none

    static void* Allocate(std::uint32_t bytes) {
        ++requests;
        if (requests == failing || bytes > kMaxBlock) return nullptr;
        void* block = std::calloc(bytes == 0 ? 1 : bytes, 1);
        FUZZ_CHECK(block != nullptr);
        live[block] = bytes;
        return block;
    }
    static void Release(void* block) {
        FUZZ_CHECK(live.erase(block) == 1);
        std::free(block);
    }
    [[noreturn]] static void Show(const char*) {
        fuzzcheck::Fail(__FILE__, __LINE__, "a 28-byte record brought up the message");
    }
    static constexpr DecodePlatform kPlatform = {Allocate, Release, Show, kMaxBlock};
};

// The files of the input, and the table the decode should colour them with.
ColourTable PlaceFiles(const decodeinput::Input& input) {
    std::optional<Bytes> companion, fallback;
    if (input.placement == decodeinput::Companion) companion = input.palette;
    if (input.placement == decodeinput::DefaultOnly) fallback = input.palette;
    if (input.placement == decodeinput::PictureAsCompanion) {
        companion = input.picture;
        fallback = input.palette;
    }
    fuzzinput::Store("PIC.ECG", input.picture);
    if (companion) fuzzinput::Store("PIC.EPL", *companion); else fuzzinput::Remove("PIC.EPL");
    if (fallback) fuzzinput::Store("default.epl", *fallback); else fuzzinput::Remove("default.epl");

    if (companion)
        if (auto table = model::PaletteOf(*companion)) return *table;
    if (fallback)
        if (auto table = model::PaletteOf(*fallback)) return *table;
    return ColourTable{};
}

using fixture::Le32;

void CheckInfoHeader(const std::uint8_t* block, const model::Tail& tail, std::uint32_t stride) {
    FUZZ_CHECK(Le32(block) == 40);
    FUZZ_CHECK(Le32(block + 4) == tail.width && Le32(block + 8) == tail.height);
    FUZZ_CHECK(Le32(block + 12) == (8u << 16 | 1u));  // one plane, 8 bits
    FUZZ_CHECK(Le32(block + 16) == 0);                // BI_RGB
    FUZZ_CHECK(Le32(block + 20) == stride * tail.height);
    for (std::uint32_t at = 24; at < 40; at += 4) FUZZ_CHECK(Le32(block + at) == 0);
    FUZZ_CHECK(Le32(block + 1064) == 0);
}

bool AllZero(const std::uint8_t* bytes, std::uint64_t count) {
    static const std::uint8_t kZeros[4096] = {};
    for (std::uint64_t at = 0; at < count; at += sizeof kZeros) {
        const std::size_t chunk = static_cast<std::size_t>(std::min<std::uint64_t>(count - at, sizeof kZeros));
        if (std::memcmp(bytes + at, kZeros, chunk) != 0) return false;
    }
    return true;
}

// Row y of the file (top first) is bitmap row height - 1 - y and holds the
// file's bytes from y * width on, as far as the file goes; the rest of the
// row, its padding, and whatever lies past the last row stays zero.
void CheckPixels(const std::uint8_t* block, std::uint64_t blockSize, const Bytes& picture,
                 const model::Tail& tail, std::uint32_t stride) {
    const std::uint8_t* pixels = block + 1068;
    for (std::uint32_t y = 0; y < tail.height; ++y) {
        const std::uint8_t* row = pixels + std::size_t{tail.height - 1u - y} * stride;
        const std::size_t delivered = model::DeliveredBytes(picture, tail.width, y);
        if (delivered > 0) {
            const std::uint8_t* expected = picture.data() + std::size_t{y} * tail.width;
            FUZZ_CHECK(std::memcmp(row, expected, delivered) == 0);
        }
        FUZZ_CHECK(AllZero(row + delivered, stride - delivered));
    }
    const std::uint64_t rowsEnd = 1068 + std::uint64_t{stride} * tail.height;
    FUZZ_CHECK(AllZero(block + rowsEnd, blockSize - rowsEnd));
}

void CheckBitmap(const DecodeRecord& record, const Bytes& picture, const model::Tail& tail,
                 const ColourTable& colours) {
    const std::uint64_t blockSize = (std::uint64_t{tail.width} + 3) * tail.height + 1068;
    const std::uint32_t stride = (std::uint32_t{tail.width} + 3u) / 4u * 4u;
    FUZZ_CHECK(Blocks::live.size() == 3);
    FUZZ_CHECK(Blocks::live.count(record.headerTable) && Blocks::live.count(record.bitsTable));
    const auto* block = static_cast<const std::uint8_t*>(record.headerTable[0]);
    FUZZ_CHECK(Blocks::live.count(record.headerTable[0]) && Blocks::live[record.headerTable[0]] == blockSize);
    FUZZ_CHECK(record.bitsTable[0] == block + 1068);
    FUZZ_CHECK(record.imageCode == 48 && record.imageCount == 1);
    FUZZ_CHECK(record.reservedA == 0 && record.reservedB == 0);
    CheckInfoHeader(block, tail, stride);
    FUZZ_CHECK(model::SameTable(*reinterpret_cast<const ColourTable*>(block + 40), colours));
    CheckPixels(block, blockSize, picture, tail, stride);
}

DecodeStatus ExpectedStatus(const model::Tail& tail, unsigned failingAllocation) {
    if (tail.kind != model::Kind::Image) return DecodeStatus::NotEcg;
    const std::uint64_t blockSize = (std::uint64_t{tail.width} + 3) * tail.height + 1068;
    // The two tables come first, then the block is weighed, then asked for.
    if (failingAllocation == 1 || failingAllocation == 2) return DecodeStatus::AllocationRefused;
    if (blockSize > kMaxBlock) return DecodeStatus::TooLarge;
    if (failingAllocation == 3) return DecodeStatus::AllocationRefused;
    return DecodeStatus::Decoded;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const decodeinput::Input input = decodeinput::Parse(data, size);
    const ColourTable colours = PlaceFiles(input);
    const model::Tail tail = model::ReadTail(input.picture);
    Blocks::requests = 0;
    Blocks::failing = input.failingAllocation;

    const int freeDescriptor = fuzzinput::LowestFreeDescriptor();

    DecodeRecord record{};
    record.size = kDecodeRecordSize;
    const DecodeStatus result =
        DecodeEcgFile(fuzzinput::PathOf("PIC.ECG").c_str(), record, Blocks::kPlatform).status;

    FUZZ_CHECK(fuzzinput::LowestFreeDescriptor() == freeDescriptor);
    FUZZ_CHECK(result == ExpectedStatus(tail, input.failingAllocation));
    if (result == DecodeStatus::NotEcg) FUZZ_CHECK(Blocks::requests == 0);
    if (result != DecodeStatus::Decoded) {
        FUZZ_CHECK(Blocks::live.empty());
        return 0;
    }
    CheckBitmap(record, input.picture, tail, colours);
    Blocks::Release(record.headerTable[0]);
    Blocks::Release(record.bitsTable);
    Blocks::Release(record.headerTable);
    return 0;
}
