// The whole decode of a picture with its companion palette, as the library
// runs it, over files served from memory (platform_memory). Blocks over
// kMaxBlock are refused, as a host out of memory would, so no input can
// allocate without bound. On every failure no block may be left; on
// success exactly the three blocks exist and hold what the files say, byte
// for byte (block_check.h). No stream stays open. (The decode from memory
// has a target of its own: memory_decode_fuzz.cpp.)
#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(__has_include)
#if __has_include(<sanitizer/asan_interface.h>)
#include <sanitizer/asan_interface.h>
#endif
#endif
#ifndef ASAN_POISON_MEMORY_REGION
#define ASAN_POISON_MEMORY_REGION(address, size) ((void)(address), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(address, size) ((void)(address), (void)(size))
#endif

#include "block_check.h"
#include "decode_input.h"
#include "eel_model.h"
#include "fuzz_check.h"
#include "plugin/block_decode.h"
#include "memory_files.h"
#include "plugin/block_memory.h"
#include "plugin/plugin_error.h"

namespace {

using fixture::Bytes;

constexpr std::uint32_t kMaxBlock = 2u << 20;  // up to a 1446 x 1446 picture

// The bitmap block comes from one buffer kept for the whole run: a fresh
// calloc of up to 2 MiB per input costs more in page faults than the
// decode itself. The block lies at the buffer's end, so AddressSanitizer
// sees a write past it as past a heap buffer; the rest of the buffer stays
// poisoned, so a write before the block (past ASan's 8-byte granule), or
// into it once released, is seen too. A released block is zeroed again
// for the next one.
class BlockBuffer {
public:
    static BlockBuffer& Get() {
        static BlockBuffer buffer;
        return buffer;
    }
    std::uint8_t* Take(std::uint32_t bytes) {
        FUZZ_CHECK(taken_ == nullptr);
        taken_ = buffer_ + (kMaxBlock - bytes);
        ASAN_UNPOISON_MEMORY_REGION(taken_, bytes);
        return taken_;
    }
    bool Owns(const void* block) const { return block != nullptr && block == taken_; }
    void Give(std::uint32_t bytes) {
        std::memset(taken_, 0, bytes);
        ASAN_POISON_MEMORY_REGION(taken_, bytes);
        taken_ = nullptr;
    }

private:
    BlockBuffer() : buffer_(static_cast<std::uint8_t*>(std::calloc(kMaxBlock, 1))) {
        FUZZ_CHECK(buffer_ != nullptr);
        ASAN_POISON_MEMORY_REGION(buffer_, kMaxBlock);
    }
    std::uint8_t* const buffer_;
    std::uint8_t* taken_ = nullptr;
};

// The platform: tracks the live blocks (a decode holds at most three) and
// can refuse the n-th request. The two tables are small callocs; anything
// larger is the bitmap block.
struct Blocks {
    struct Live {
        void* block;
        std::uint32_t bytes;
    };
    static constexpr std::uint32_t kLargestTable = 64;
    static inline Live live[3] = {};
    static inline unsigned liveCount = 0;
    static inline unsigned requests = 0;
    static inline unsigned failing = 0;  // 1-based; 0 fails none

    static void* Allocate(std::uint32_t bytes) {
        ++requests;
        if (requests == failing || bytes > kMaxBlock) return nullptr;
        FUZZ_CHECK(liveCount < 3);
        void* block = bytes <= kLargestTable ? std::calloc(bytes == 0 ? 1 : bytes, 1) : BlockBuffer::Get().Take(bytes);
        FUZZ_CHECK(block != nullptr);
        live[liveCount++] = {block, bytes};
        return block;
    }
    static void Release(void* block) {
        Live* found = Find(block);
        FUZZ_CHECK(found != nullptr);
        if (BlockBuffer::Get().Owns(block)) BlockBuffer::Get().Give(found->bytes);
        else std::free(block);
        *found = live[--liveCount];
    }
    // The live block at `block`, or nullptr.
    static Live* Find(const void* block) {
        for (unsigned i = 0; i < liveCount; ++i)
            if (live[i].block == block) return &live[i];
        return nullptr;
    }
    [[noreturn]] static void Show(const char*) {
        fuzzcheck::Fail(__FILE__, __LINE__, "a 28-byte record brought up the message");
    }
};

// Each placement has a folder of its own holding exactly its files, so no
// file is ever removed between inputs: a name put once keeps its buffer.
const char* PictureName(decodeinput::Placement placement) {
    switch (placement) {
        case decodeinput::NoPalette: return "none/PIC.ECG";
        case decodeinput::Companion: return "comp/PIC.ECG";
        case decodeinput::DefaultOnly: return "dflt/PIC.ECG";
        case decodeinput::PictureAsCompanion: break;
    }
    return "both/PIC.ECG";
}

// Puts the files of the input in the picture's folder.
void PlaceFiles(const decodeinput::Input& input, const std::string& picture) {
    const decodeinput::Palettes palettes = decodeinput::PalettesOf(input);
    const std::string folder = picture.substr(0, picture.rfind('/') + 1);
    memoryfiles::Put(picture, input.picture.data(), input.picture.size());
    if (palettes.companion) memoryfiles::Put(folder + "PIC.EPL", palettes.companion->data(), palettes.companion->size());
    if (palettes.fallback) memoryfiles::Put(folder + "default.epl", palettes.fallback->data(), palettes.fallback->size());
}

void CheckBitmap(const DecodeRecord& record, const Bytes& picture, const ColourTable& colours) {
    FUZZ_CHECK(Blocks::liveCount == 3);
    const Blocks::Live* headerTable = Blocks::Find(record.headerTable);
    const Blocks::Live* bitsTable = Blocks::Find(record.bitsTable);
    FUZZ_CHECK(headerTable != nullptr && headerTable->bytes == sizeof(void*));
    FUZZ_CHECK(bitsTable != nullptr && bitsTable->bytes == sizeof(void*));
    const Blocks::Live* block = Blocks::Find(record.headerTable[0]);
    FUZZ_CHECK(block != nullptr);
    const auto* bytes = static_cast<const std::uint8_t*>(block->block);
    FUZZ_CHECK(record.bitsTable[0] == bytes + 1068);
    FUZZ_CHECK(record.imageCode == 48 && record.imageCount == 1);
    FUZZ_CHECK(record.reservedA == 0 && record.reservedB == 0);
    const std::string difference = blockcheck::FirstDifference(bytes, block->bytes, picture, colours);
    if (!difference.empty()) fuzzcheck::Fail(__FILE__, __LINE__, difference.c_str());
}

BlockStatus ExpectedStatus(const model::Tail& tail, unsigned failingAllocation) {
    if (tail.kind != model::Kind::Image) return BlockStatus::NotEcg;
    const std::uint64_t blockSize = (std::uint64_t{tail.width} + 3) * tail.height + 1068;
    // The two tables come first, then the block is weighed, then asked for.
    if (failingAllocation == 1 || failingAllocation == 2) return BlockStatus::AllocationRefused;
    if (blockSize > kMaxBlock) return BlockStatus::TooLarge;
    if (failingAllocation == 3) return BlockStatus::AllocationRefused;
    return BlockStatus::Decoded;
}

}  // namespace

// This program's block memory and message box: the recording blocks above.
void* AllocateBlock(std::uint32_t byteCount) { return Blocks::Allocate(byteCount); }
void ReleaseBlock(void* block) { Blocks::Release(block); }
std::uint32_t LargestBlock() { return kMaxBlock; }
void ShowPluginError(const char* text) { Blocks::Show(text); }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const decodeinput::Input input = decodeinput::Parse(data, size);
    const std::string picture = PictureName(input.placement);
    PlaceFiles(input, picture);
    const decodeinput::Palettes palettes = decodeinput::PalettesOf(input);
    const ColourTable colours = model::ColoursOf(palettes.companion, palettes.fallback);
    const model::Tail tail = model::ReadTail(input.picture);
    Blocks::requests = 0;
    Blocks::failing = input.failingAllocation;

    DecodeRecord record{};
    record.size = kDecodeRecordSize;
    const BlockStatus result = DecodeToBlocks(picture.c_str(), record);
    // Within this run, so that libFuzzer sees its memory come back.
    memoryfiles::ForgetOpenedNames();

    FUZZ_CHECK(memoryfiles::OpenStreams() == 0);
    FUZZ_CHECK(result == ExpectedStatus(tail, input.failingAllocation));
    if (result == BlockStatus::NotEcg) FUZZ_CHECK(Blocks::requests == 0);
    if (result != BlockStatus::Decoded) {
        FUZZ_CHECK(Blocks::liveCount == 0);
        return 0;
    }
    CheckBitmap(record, input.picture, colours);
    Blocks::Release(record.headerTable[0]);
    Blocks::Release(record.bitsTable);
    Blocks::Release(record.headerTable);
    return 0;
}
