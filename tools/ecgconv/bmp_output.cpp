#include "bmp_output.h"

#include <cerrno>
#include <cstring>
#include <vector>

namespace {

constexpr std::uint32_t kFileHeaderSize = 14;
constexpr std::uint32_t kInfoSize = 40 + 1024;  // header and 256 RGBQUADs

void Put16(std::uint8_t* at, std::uint32_t value) {
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}

void Put32(std::uint8_t* at, std::uint32_t value) {
    Put16(at, value);
    Put16(at + 2, value >> 16);
}

std::vector<std::uint8_t> Headers(const IndexedImage& image, std::uint32_t stride) {
    std::vector<std::uint8_t> bytes(kFileHeaderSize + kInfoSize, 0);
    const std::uint32_t pixelBytes = stride * image.height;
    bytes[0] = 'B';
    bytes[1] = 'M';
    Put32(&bytes[2], kFileHeaderSize + kInfoSize + pixelBytes);  // bfSize
    Put32(&bytes[10], kFileHeaderSize + kInfoSize);               // bfOffBits
    std::uint8_t* info = &bytes[kFileHeaderSize];
    Put32(info + 0, 40);
    Put32(info + 4, image.width);
    Put32(info + 8, image.height);  // positive: bottom-up
    Put16(info + 12, 1);
    Put16(info + 14, 8);
    Put32(info + 20, pixelBytes);   // the rest stays zero: BI_RGB, all 256 colours
    std::memcpy(info + 40, &image.colours, sizeof image.colours);
    return bytes;
}

}  // namespace

bool WriteBmp(const IndexedImage& image, std::FILE* file, std::string& error) {
    const std::uint64_t stride = (std::uint64_t{image.width} + 3u) & ~std::uint64_t{3};
    if (stride * image.height + kFileHeaderSize + kInfoSize > UINT32_MAX) {
        error = "too large for a BMP file";
        return false;
    }
    const std::vector<std::uint8_t> headers = Headers(image, static_cast<std::uint32_t>(stride));
    bool written = std::fwrite(headers.data(), 1, headers.size(), file) == headers.size();

    std::vector<std::uint8_t> row(static_cast<std::size_t>(stride), 0);
    for (std::uint32_t y = image.height; written && y-- > 0;) {
        if (image.width > 0) std::memcpy(row.data(), image.Row(y), image.width);
        written = std::fwrite(row.data(), 1, row.size(), file) == row.size();
    }
    if (!written) error = std::strerror(errno);
    return written;
}
