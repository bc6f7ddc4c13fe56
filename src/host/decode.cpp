#include "decode.h"

#include <cstdio>

#include "eel/palette.h"
#include "eel/probe.h"
#include "host/bitmap_block.h"
#include "host/plugin_texts.h"

namespace {

constexpr std::uint32_t kTableSize = sizeof(void*);

void* AllocateBitmapBlock(std::uint64_t byteCount, const DecodePlatform& platform) {
    if (byteCount > UINT32_MAX) return nullptr;  // no 32-bit allocator has that much
    return platform.allocateZeroed(static_cast<std::uint32_t>(byteCount));
}

// The header table, the bits table and the bitmap block, in that order, the
// tables stored in the record as they come. Returns the block, or nullptr
// after releasing whatever was allocated.
std::uint8_t* AllocateResultBlocks(DecodeRecord& record, std::uint16_t width, std::uint16_t height,
                                   const DecodePlatform& platform) {
    record.headerTable = static_cast<void**>(platform.allocateZeroed(kTableSize));
    if (record.headerTable == nullptr) return nullptr;
    record.bitsTable = static_cast<void**>(platform.allocateZeroed(kTableSize));
    if (record.bitsTable == nullptr) {
        platform.release(record.headerTable);
        return nullptr;
    }
    auto* block = static_cast<std::uint8_t*>(AllocateBitmapBlock(BitmapBlockSize(width, height), platform));
    if (block == nullptr) {
        platform.release(record.bitsTable);
        platform.release(record.headerTable);
    }
    return block;
}

void ReleaseResultBlocks(DecodeRecord& record, std::uint8_t* block, const DecodePlatform& platform) {
    platform.release(record.bitsTable);
    platform.release(record.headerTable);
    platform.release(block);
}

void PointRecordAt(DecodeRecord& record, std::uint8_t* block) {
    record.imageCode = kImageCode;
    record.imageCount = 1;
    record.reservedA = 0;
    record.reservedB = 0;
    record.headerTable[0] = block;
    record.bitsTable[0] = block + kPixelOffset;
}

}  // namespace

DecodeResult DecodeEcgFile(const char* path, DecodeRecord& record,
                           const DecodePlatform& platform) {
    if (record.size != kDecodeRecordSize) {
        platform.showError(texts::kRecordSizeError);
        return DecodeFailed;
    }

    if (ProbeEelFile(path) != ProbeImage) return DecodeNotEcg;
    // Taken now: probing the palette candidates reuses the probe's records.
    const std::uint16_t width = ProbedImageHeader().width;
    const std::uint16_t height = ProbedImageHeader().height;

    ColourTable table{};  // all black unless a palette is found
    LoadCompanionPalette(path, table);

    std::uint8_t* block = AllocateResultBlocks(record, width, height, platform);
    if (block == nullptr) return DecodeFailed;
    PointRecordAt(record, block);
    WriteBitmapInfo(block, width, height, table);

    // Opened again for the rows: the file may have gone since the probe.
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        ReleaseResultBlocks(record, block, platform);
        return DecodeFailed;
    }
    ReadPixelRows(file, width, height, block + kPixelOffset);
    std::fclose(file);
    return DecodeSucceeded;
}
