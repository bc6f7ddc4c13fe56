/*
 * Decodes a picture file with the portable decoder and checks a QImage against the result.
 * CompareWithTheDll drives it: it decodes the path afresh, settles the cases where either side
 * refused, and only then compares size, colour table and pixels. An empty string means agreement
 * throughout.
 */
#include "reference_decode.h"

#include <cstdlib>
#include <cstring>

#include "eel/colour.h"
#include "decode/file_source.h"

namespace {

QVector<QRgb> ToRgb(const ColourEntry* entries) {
    QVector<QRgb> colours;
    // qRgb sets alpha to 255, so red 1, green 2, blue 3 gives 0xFF010203; a table entry with
    // another alpha counts as different.
    for (int i = 0; i < 256; ++i) colours.append(qRgb(entries[i].red, entries[i].green, entries[i].blue));
    return colours;
}

std::string At(int x, int y) { return "(" + std::to_string(x) + ", " + std::to_string(y) + ")"; }

}  // namespace

ReferencePicture DecodeLikeTheDll(const std::string& path) {
    NamedFileSource file(path.c_str());
    const ColourTable black{};
    EcgPicture decoded = ReadEcgPicture(file, path.c_str(), black);
    ReferencePicture picture;
    picture.status = decoded.status;
    picture.palette = decoded.palette.origin;
    // On a refusal the size stays 0 and the pixels and colours stay empty, so callers must look at
    // status first.
    if (decoded.status != EcgStatus::Decoded) return picture;
    picture.width = decoded.width;
    picture.height = decoded.height;
    picture.colours = ToRgb(decoded.colours.entries);
    // The rows are written through a raw pointer, so the buffer needs its full size beforehand;
    // pixels the read does not reach stay 0.
    picture.pixels.assign(std::size_t(picture.width) * std::size_t(picture.height), 0);
    ReadEcgRows(file, decoded, TopDownRows(picture.pixels.data(), decoded.width));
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
    // `colours` must hold 256 entries too, as ToRgb's result does.
    for (int i = 0; i < 256; ++i) {
        if (table[i] != colours[i])
            return "colour " + std::to_string(i) + " is " + std::to_string(table[i]) + ", expected " +
                   std::to_string(colours[i]);
    }
    for (int y = 0; y < image.height(); ++y) {
        const uchar* row = image.constScanLine(y);
        const std::uint8_t* expected = reference.pixels.data() + std::size_t(y) * std::size_t(reference.width);
        // Qt pads each scan line to a multiple of 4 bytes while the reference rows are packed: at
        // width 5, only 5 of 8 bytes are compared.
        if (std::memcmp(row, expected, std::size_t(reference.width)) == 0) continue;
        // Needs no bound, because memcmp has already found a differing byte in this row.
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
    const bool decoded = reference.status == EcgStatus::Decoded;
    if (image.isNull()) {
        // Widened before multiplying, so large sizes cannot overflow. 8192 x 4096 gives exactly
        // 134217728 bytes, which is still within the limit, so a refusal there is reported.
        const std::uint64_t bytes = std::uint64_t(reference.width) * std::uint64_t(reference.height) * 4u;
        if (!decoded || bytes == 0 || bytes > (std::uint64_t{128} << 20)) return "";
        return "Qt refused a picture the DLL decodes";
    }
    if (!decoded) return "Qt read a file the DLL refuses";
    const bool grey = !named || reference.palette == PaletteOrigin::None;
    return FirstDifference(image, reference, grey ? GreyRampColours() : reference.colours);
}
