#include <cstdint>

#include "image_allocation.h"

namespace {

// Qt 5 has no reader allocation limit, and on 64 bits a QImage of 65535 x
// 65535 would really ask for 4 GB. Qt 6's default limit stands in for it.
constexpr std::uint64_t kLargestImageBytes = std::uint64_t{128} << 20;

// An Indexed8 row is padded to 32 bits; widened first so nothing wraps.
std::uint64_t IndexedImageBytes(QSize size) {
    const std::uint64_t stride = (static_cast<std::uint64_t>(size.width()) + 3u) & ~std::uint64_t{3};
    return stride * static_cast<std::uint64_t>(size.height());
}

}  // namespace

bool AllocateIndexedImage(QSize size, QImage& image) {
    image = QImage();
    if (size.isEmpty() || IndexedImageBytes(size) > kLargestImageBytes) return false;
    image = QImage(size, QImage::Format_Indexed8);
    return !image.isNull();
}
