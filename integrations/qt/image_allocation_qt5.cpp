#include <cstdint>

#include "image_allocation.h"

namespace {

// Qt 5 has no reader allocation limit, and on 64 bits a QImage of 65535 x
// 65535 would really ask for 4 GB. Qt 6's default limit stands in for it,
// counted as Qt 6 counts it: 4 bytes a pixel, as the picture takes once a
// viewer converts it for the screen.
constexpr std::uint64_t kLargestImageBytes = std::uint64_t{128} << 20;
constexpr std::uint64_t kShownBytesPerPixel = 4;

// Widened first, so nothing wraps.
std::uint64_t ShownImageBytes(QSize size) {
    return static_cast<std::uint64_t>(size.width()) * static_cast<std::uint64_t>(size.height()) *
           kShownBytesPerPixel;
}

}  // namespace

bool AllocateIndexedImage(QSize size, QImage& image) {
    image = QImage();
    if (size.isEmpty() || ShownImageBytes(size) > kLargestImageBytes) return false;
    image = QImage(size, QImage::Format_Indexed8);
    return !image.isNull();
}
