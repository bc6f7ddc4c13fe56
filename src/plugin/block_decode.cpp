#include "block_decode.h"

#include "bitmap_block.h"
#include "block_memory.h"
#include "plugin_error.h"
#include "plugin_texts.h"
#include "decode/file_source.h"
#include "probe_records.h"

namespace {

constexpr std::uint32_t kTableSize = sizeof(void*);

// The header table, the bits table and the bitmap block, in that order, the
// tables stored in the record as they come. Returns the block, or nullptr
// with the reason after releasing whatever was allocated.
std::uint8_t* AllocateResultBlocks(DecodeRecord& record, const BlockSize& size, BlockStatus& failure) {
    // Set first because it is the reason for each null return but the TooLarge one; on success the
    // caller ignores it.
    failure = BlockStatus::AllocationRefused;
    record.headerTable = static_cast<void**>(AllocateBlock(kTableSize));
    if (record.headerTable == nullptr) return nullptr;
    record.bitsTable = static_cast<void**>(AllocateBlock(kTableSize));
    if (record.bitsTable == nullptr) {
        ReleaseBlock(record.headerTable);
        return nullptr;
    }
    std::uint8_t* block = nullptr;
    // Both tables exist by now, so a size that does not fit leaves block null and takes the same
    // release path as a refused allocation.
    if (!size.fits) failure = BlockStatus::TooLarge;
    else block = static_cast<std::uint8_t*>(AllocateBlock(size.bytes));
    if (block == nullptr) {
        ReleaseBlock(record.bitsTable);
        ReleaseBlock(record.headerTable);
    }
    return block;
}

void ReleaseResultBlocks(DecodeRecord& record, std::uint8_t* block) {
    ReleaseBlock(record.bitsTable);
    ReleaseBlock(record.headerTable);
    ReleaseBlock(block);
}

void PointRecordAt(DecodeRecord& record, std::uint8_t* block) {
    record.imageCode = kImageCode;
    record.imageCount = 1;
    record.reservedA = 0;
    record.reservedB = 0;
    record.headerTable[0] = block;
    // Points 1068 bytes into the same block, so this address is no allocation of its own and must
    // not be released separately.
    record.bitsTable[0] = block + kPixelOffset;
}

}  // namespace

BlockStatus DecodeToBlocks(const char* path, DecodeRecord& record) {
    if (record.size != kDecodeRecordSize) {
        ShowPluginError(texts::kRecordSizeError);
        return BlockStatus::WrongRecordSize;
    }

    // The tail through the probe, which keeps the records the plug-in
    // promises; the rows from the file opened once more.
    TailReading tail;
    ProbeEelFile(path, tail);
    const ColourTable black{};  // the colours when no palette is usable
    EcgPicture picture = PictureOfTail(tail, path, black);
    if (picture.status == EcgStatus::CannotOpen) return BlockStatus::CannotOpen;
    if (picture.status != EcgStatus::Decoded) return BlockStatus::NotEcg;

    BlockStatus failure;
    const BlockSize size = BitmapBlockSize(picture.width, picture.height, LargestBlock());
    std::uint8_t* block = AllocateResultBlocks(record, size, failure);
    if (block == nullptr) return failure;
    PointRecordAt(record, block);
    WriteBitmapInfo(block, picture.width, picture.height, picture.colours);

    const RowLayout rows = BottomUpRows(block + kPixelOffset, RowStride(picture.width), picture.height);
    NamedFileSource file(path);
    if (ReadEcgRows(file, picture, rows) != EcgStatus::Decoded) {
        ReleaseResultBlocks(record, block);
        return BlockStatus::PictureGone;
    }
    return BlockStatus::Decoded;
}
