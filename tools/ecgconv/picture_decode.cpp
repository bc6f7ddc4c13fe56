#include "picture_decode.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "eel/probe.h"
#include "host/bitmap_block.h"

namespace {

void* AllocateZeroed(std::uint32_t byteCount) { return std::calloc(byteCount == 0 ? 1 : byteCount, 1); }

void Release(void* block) { std::free(block); }

// Only shown for a record of the wrong size, which this caller never passes.
void ShowError(const char* text) { std::fprintf(stderr, "ecgconv: %s\n", text); }

const DecodePlatform kCallocPlatform = {AllocateZeroed, Release, ShowError, kMaxBlockBytes};

std::uint32_t Le32(const std::uint8_t* at) {
    return std::uint32_t{at[0]} | std::uint32_t{at[1]} << 8 | std::uint32_t{at[2]} << 16 |
           std::uint32_t{at[3]} << 24;
}

// The block's rows run bottom-up and are padded; the image's run top-down.
IndexedImage FromBlock(const std::uint8_t* block, const std::uint8_t* bits) {
    IndexedImage image;
    image.width = Le32(block + 4);
    image.height = Le32(block + 8);
    std::memcpy(&image.colours, block + kColourTableOffset, sizeof image.colours);
    const std::uint32_t stride = RowStride(static_cast<std::uint16_t>(image.width));
    image.pixels.resize(std::size_t{image.width} * image.height);
    for (std::uint32_t y = 0; y < image.height; ++y) {
        const std::uint8_t* row = bits + std::size_t{image.height - 1u - y} * stride;
        std::memcpy(image.pixels.data() + std::size_t{y} * image.width, row, image.width);
    }
    return image;
}

}  // namespace

DecodedPicture DecodePicture(const std::string& path) {
    DecodeRecord record{};
    record.size = kDecodeRecordSize;
    DecodedPicture decoded;
    decoded.report = DecodeEcgFile(path.c_str(), record, kCallocPlatform);
    if (decoded.report.status != DecodeStatus::Decoded) return decoded;
    auto* block = static_cast<std::uint8_t*>(record.headerTable[0]);
    decoded.image = FromBlock(block, static_cast<const std::uint8_t*>(record.bitsTable[0]));
    Release(block);
    Release(record.bitsTable);
    Release(record.headerTable);
    return decoded;
}

Shortfall ShortfallOf(const DecodeReport& report, std::uint64_t fileSize) {
    const std::uint64_t pixels = std::uint64_t{report.width} * report.height;
    const std::uint64_t size = report.bytesRead < pixels ? report.bytesRead : std::max(fileSize, report.bytesRead);
    const std::uint64_t data = size > kEelTailSize ? size - kEelTailSize : 0;
    Shortfall shortfall;
    if (data >= pixels) return shortfall;
    shortfall.missing = pixels - data;
    shortfall.fromTail = std::min<std::uint64_t>(shortfall.missing, size - data);
    shortfall.zero = shortfall.missing - shortfall.fromTail;
    return shortfall;
}
