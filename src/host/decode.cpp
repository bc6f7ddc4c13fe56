#include "decode.h"

#include <cstdio>

#include "eel/palette.h"
#include "eel/platform.h"
#include "eel/probe.h"
#include "host/bitmap_block.h"
#include "host/plugin_texts.h"

namespace {

constexpr std::uint32_t kTableSize = sizeof(void*);

// The header table, the bits table and the bitmap block, in that order, the
// tables stored in the record as they come. Returns the block, or nullptr
// with the reason after releasing whatever was allocated.
std::uint8_t* AllocateResultBlocks(DecodeRecord& record, const BlockSize& size,
                                   const DecodePlatform& platform, DecodeStatus& failure) {
    failure = DecodeStatus::AllocationRefused;
    record.headerTable = static_cast<void**>(platform.allocateZeroed(kTableSize));
    if (record.headerTable == nullptr) return nullptr;
    record.bitsTable = static_cast<void**>(platform.allocateZeroed(kTableSize));
    if (record.bitsTable == nullptr) {
        platform.release(record.headerTable);
        return nullptr;
    }
    std::uint8_t* block = nullptr;
    if (!size.fits) failure = DecodeStatus::TooLarge;
    else block = static_cast<std::uint8_t*>(platform.allocateZeroed(size.bytes));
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

DecodeReport DecodeEcgFile(const char* path, DecodeRecord& record, const DecodePlatform& platform) {
    DecodeReport report;
    if (record.size != kDecodeRecordSize) {
        platform.showError(texts::kRecordSizeError);
        report.status = DecodeStatus::WrongRecordSize;
        return report;
    }

    TailReading picture;
    if (ProbeEelFile(path, picture) != ProbeImage) {
        report.status = picture.kind == ProbeUnreadable ? DecodeStatus::CannotOpen : DecodeStatus::NotEcg;
        report.systemError = picture.openError;
        return report;
    }
    // Taken now: probing the palette candidates reuses the probe's records.
    const std::uint16_t width = report.width = ProbedImageHeader().width;
    const std::uint16_t height = report.height = ProbedImageHeader().height;

    ColourTable table{};  // all black unless a palette is found
    FindCompanionPalette(path, table, report.palette);

    const BlockSize size = BitmapBlockSize(width, height, platform.largestBlock);
    std::uint8_t* block = AllocateResultBlocks(record, size, platform, report.status);
    if (block == nullptr) return report;
    PointRecordAt(record, block);
    WriteBitmapInfo(block, width, height, table);

    // Opened again for the rows: the file may have gone since the probe.
    const OpenedFile file = OpenNamedFile(path);
    if (file.stream == nullptr) {
        ReleaseResultBlocks(record, block, platform);
        report.status = DecodeStatus::PictureGone;
        report.systemError = file.error;
        return report;
    }
    report.bytesRead = ReadPixelRows(file.stream, width, height, block + kPixelOffset);
    CloseNamedFile(file.stream);
    report.status = DecodeStatus::Decoded;
    return report;
}
