#include <climits>
#include <cstdint>

#include <QtCore/QtGlobal>

#include "image_allocation.h"

namespace {

// Qt 5 has no reader allocation limit: a picture gets what a QImage can
// hold once a viewer converts it for the screen (4 bytes a pixel), which is
// what Qt 5's int byte counts (QImage::byteCount, the painting code) can
// count. A user who wants less sets QT_IMAGEIO_MAXALLOC (megabytes) as for
// Qt 6, counted the same way; 0 is no limit beyond the QImage's.
constexpr std::uint64_t kShownBytesPerPixel = 4;
constexpr std::uint64_t kLargestShownImage = INT_MAX;

// Widened first, so nothing wraps.
std::uint64_t ShownImageBytes(QSize size) {
    return static_cast<std::uint64_t>(size.width()) * static_cast<std::uint64_t>(size.height()) *
           kShownBytesPerPixel;
}

bool BeyondTheLimit(QSize size) {
    if (ShownImageBytes(size) > kLargestShownImage) return true;
    bool given = false;
    const int megabytes = qEnvironmentVariableIntValue("QT_IMAGEIO_MAXALLOC", &given);
    if (!given || megabytes <= 0) return false;
    return ShownImageBytes(size) > (std::uint64_t{static_cast<unsigned>(megabytes)} << 20);
}

}  // namespace

bool AllocateIndexedImage(QSize size, QImage& image) {
    image = QImage();
    if (size.isEmpty() || BeyondTheLimit(size)) return false;
    image = QImage(size, QImage::Format_Indexed8);
    return !image.isNull();
}
