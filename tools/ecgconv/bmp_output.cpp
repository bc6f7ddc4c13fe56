/*
 * Writes an 8-bit BMP to an open stream: the size is checked first, then the headers go out in one
 * piece and the rows follow, last row first. The stream is neither flushed nor closed here, so the
 * caller must still look for late write errors.
 */
#include "bmp_output.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "plugin/bitmap_block.h"

namespace {

constexpr std::uint32_t kFileHeaderSize = 14;

// Low byte first, whatever the machine's own order: 0x0436 is stored as 36 04 00 00.
void Put32(std::uint8_t* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The file header, then the header and colour table the plug-in hands over.
std::vector<std::uint8_t> Headers(const IndexedImage& image, std::uint32_t pixelBytes) {
    // Zero-filled, which already gives the reserved fields between bfSize and bfOffBits their
    // value.
    std::vector<std::uint8_t> bytes(kFileHeaderSize + kBitmapInfoSize, 0);
    bytes[0] = 'B';
    bytes[1] = 'M';
    Put32(&bytes[2], kFileHeaderSize + kBitmapInfoSize + pixelBytes);  // bfSize
    Put32(&bytes[10], kFileHeaderSize + kBitmapInfoSize);               // bfOffBits
    WriteBitmapInfo(&bytes[kFileHeaderSize], image.width, image.height, image.colours);
    return bytes;
}

}  // namespace

bool WriteBmp(const IndexedImage& image, std::FILE* file, std::string& error) {
    const std::uint64_t stride = RowStride(image.width);
    // Worked out in 64 bits; once this passes, narrowing the pixel size to 32 bits below loses
    // nothing.
    if (stride * image.height + kFileHeaderSize + kBitmapInfoSize > UINT32_MAX) {
        error = "too large for a BMP file";
        return false;
    }
    const std::vector<std::uint8_t> headers = Headers(image, static_cast<std::uint32_t>(stride * image.height));
    bool written = std::fwrite(headers.data(), 1, headers.size(), file) == headers.size();

    // Shared by all rows: only the first width bytes are overwritten, so the padding stays zero.
    std::vector<std::uint8_t> row(static_cast<std::size_t>(stride), 0);
    for (std::uint32_t y = image.height; written && y-- > 0;) {
        if (image.width > 0) std::memcpy(row.data(), image.Row(y), image.width);
        written = std::fwrite(row.data(), 1, row.size(), file) == row.size();
    }
    if (!written) error = std::strerror(errno);
    return written;
}
