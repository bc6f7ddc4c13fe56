#include "reference_decode.h"

#include <cstdlib>
#include <cstring>

#include "eel/colour.h"
#include "host/bitmap_block.h"

namespace {

void* AllocateZeroed(std::uint32_t bytes) { return std::calloc(bytes == 0 ? 1 : bytes, 1); }
void Release(void* block) { std::free(block); }
void Show(const char*) {}
constexpr DecodePlatform kHeap = {AllocateZeroed, Release, Show, UINT32_MAX};

QVector<QRgb> ToRgb(const ColourEntry* entries) {
    QVector<QRgb> colours;
    for (int i = 0; i < 256; ++i) colours.append(qRgb(entries[i].red, entries[i].green, entries[i].blue));
    return colours;
}

std::string At(int x, int y) { return "(" + std::to_string(x) + ", " + std::to_string(y) + ")"; }

}  // namespace

ReferencePicture DecodeLikeTheDll(const std::string& path) {
    // A host hands over whatever was in memory.
    DecodeRecord record;
    std::memset(&record, 0xA5, sizeof record);
    record.size = kDecodeRecordSize;
    const DecodeReport report = DecodeEcgFile(path.c_str(), record, kHeap);

    ReferencePicture picture;
    picture.status = report.status;
    picture.palette = report.palette.origin;
    if (report.status != DecodeStatus::Decoded) return picture;
    picture.width = report.width;
    picture.height = report.height;
    const auto* block = static_cast<const std::uint8_t*>(record.headerTable[0]);
    ColourEntry entries[256];
    std::memcpy(entries, block + kColourTableOffset, sizeof entries);
    picture.colours = ToRgb(entries);
    const std::uint32_t stride = RowStride(report.width);
    const auto* rows = static_cast<const std::uint8_t*>(record.bitsTable[0]);
    picture.pixels.reserve(std::size_t(picture.width) * std::size_t(picture.height));
    for (int y = 0; y < picture.height; ++y) {
        const std::uint8_t* row = rows + std::size_t(picture.height - 1 - y) * stride;
        picture.pixels.insert(picture.pixels.end(), row, row + picture.width);
    }
    std::free(record.headerTable[0]);
    std::free(record.headerTable);
    std::free(record.bitsTable);
    return picture;
}

std::string FirstDifference(const QImage& image, const ReferencePicture& reference,
                            const QVector<QRgb>& colours) {
    if (image.isNull()) return "no image";
    if (image.format() != QImage::Format_Indexed8) return "not Format_Indexed8";
    if (image.width() != reference.width || image.height() != reference.height)
        return "size " + std::to_string(image.width()) + " x " + std::to_string(image.height()) + ", expected " +
               std::to_string(reference.width) + " x " + std::to_string(reference.height);
    const QVector<QRgb> table = image.colorTable();
    if (table.size() != 256) return "colour table of " + std::to_string(table.size()) + " entries";
    for (int i = 0; i < 256; ++i) {
        if (table[i] != colours[i])
            return "colour " + std::to_string(i) + " is " + std::to_string(table[i]) + ", expected " +
                   std::to_string(colours[i]);
    }
    for (int y = 0; y < image.height(); ++y) {
        const uchar* row = image.constScanLine(y);
        const std::uint8_t* expected = reference.pixels.data() + std::size_t(y) * std::size_t(reference.width);
        if (std::memcmp(row, expected, std::size_t(reference.width)) == 0) continue;
        for (int x = 0;; ++x) {
            if (row[x] != expected[x])
                return "pixel " + At(x, y) + " is " + std::to_string(row[x]) + ", expected " +
                       std::to_string(expected[x]);
        }
    }
    return "";
}

QVector<QRgb> GreyRampColours() {
    const ColourTable grey = GreyRampTable();
    return ToRgb(grey.entries);
}

std::string CompareWithTheDll(const std::string& path, const QImage& image, bool named) {
    const ReferencePicture reference = DecodeLikeTheDll(path);
    const bool decoded = reference.status == DecodeStatus::Decoded;
    if (image.isNull()) {
        const std::uint64_t bytes = std::uint64_t(reference.width) * std::uint64_t(reference.height) * 4u;
        if (!decoded || bytes == 0 || bytes > (std::uint64_t{128} << 20)) return "";
        return "Qt refused a picture the DLL decodes";
    }
    if (!decoded) return "Qt read a file the DLL refuses";
    const bool grey = !named || reference.palette == PaletteOrigin::None;
    return FirstDifference(image, reference, grey ? GreyRampColours() : reference.colours);
}
