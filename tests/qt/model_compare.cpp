/*
 * Decides whether an image Qt delivered, or its refusal to deliver one, fits the model's reading
 * of the same file. CompareWithTheModel reads the file afresh, settles whether a refusal is
 * allowed and picks the expected colours; FirstDifference then checks format, size, colour table
 * and pixels in that order. Both answer with an empty string for agreement.
 */
#include "model_compare.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

std::string At(int x, int y) { return "(" + std::to_string(x) + ", " + std::to_string(y) + ")"; }

}  // namespace

QVector<QRgb> ModelColours(const model::PictureFile& picture) {
    QVector<QRgb> colours;
    // qRgb sets alpha to 255, so comparing with this table also requires opaque colours from Qt.
    for (const ColourEntry& entry : picture.palette.colours.entries)
        colours.append(qRgb(entry.red, entry.green, entry.blue));
    return colours;
}

QVector<QRgb> GreyRampColours() {
    QVector<QRgb> colours;
    for (int i = 0; i < 256; ++i) colours.append(qRgb(i, i, i));
    return colours;
}

std::string FirstDifference(const QImage& image, const model::PictureFile& picture, const QVector<QRgb>& colours) {
    if (image.isNull()) return "no image";
    if (image.format() != QImage::Format_Indexed8) return "not Format_Indexed8";
    const int width = picture.tail.width;
    const int height = picture.tail.height;
    if (image.width() != width || image.height() != height)
        return "size " + std::to_string(image.width()) + " x " + std::to_string(image.height()) + ", expected " +
               std::to_string(width) + " x " + std::to_string(height);
    const QVector<QRgb> table = image.colorTable();
    // The loop below indexes both tables up to 255; callers must pass `colours` with 256 entries
    // too.
    if (table.size() != 256) return "colour table of " + std::to_string(table.size()) + " entries";
    for (int i = 0; i < 256; ++i) {
        if (table[i] != colours[i])
            return "colour " + std::to_string(i) + " is " + std::to_string(table[i]) + ", expected " +
                   std::to_string(colours[i]);
    }
    for (int y = 0; y < height; ++y) {
        const uchar* row = image.constScanLine(y);
        // The quick way past rows that agree; the slow one names the pixel.
        const std::size_t delivered = model::DeliveredBytes(picture.bytes, picture.tail.width, std::uint32_t(y));
        // File rows are unpadded, so row 2 of a picture 5 wide starts at byte 10. If 3 of its
        // bytes were delivered, those must match and the last 2 pixels must be 0. Testing for 0
        // first avoids pointing beyond the bytes of a short file.
        if ((delivered == 0 ||
             std::memcmp(row, picture.bytes.data() + std::size_t(y) * std::size_t(width), delivered) == 0) &&
            std::all_of(row + delivered, row + width, [](uchar pixel) { return pixel == 0; }))
            continue;
        for (int x = 0; x < width; ++x) {
            const std::uint8_t expected = picture.PixelAt(std::uint32_t(x), std::uint32_t(y));
            if (row[x] != expected)
                return "pixel " + At(x, y) + " is " + std::to_string(row[x]) + ", expected " +
                       std::to_string(expected);
        }
    }
    return "";
}

std::string CompareWithTheModel(const std::string& path, const QImage& image, bool named) {
    const model::PictureFile picture = model::ReadPictureFile(path);
    if (image.isNull()) {
        // Widened to 64 bits before multiplying: 65535 x 65535 x 4 is 17179344900, too much for 32
        // bits.
        const std::uint64_t bytes = std::uint64_t{picture.tail.width} * picture.tail.height * 4u;
        // Exactly 128 MB must load: 8192 x 4096 gets no excuse, 8192 x 4097 does. The limit
        // excuses only a refusal; an image that does arrive is compared whatever its size.
        if (!picture.IsPicture() || bytes == 0 || bytes > (std::uint64_t{128} << 20)) return "";
        return "Qt refused a picture the model reads";
    }
    if (!picture.IsPicture()) return "Qt read a file the model says is no ECG picture";
    const bool grey = !named || picture.palette.which == model::PaletteFile::None;
    return FirstDifference(image, picture, grey ? GreyRampColours() : ModelColours(picture));
}
