// Allocates the QImage a picture is decoded into, within the limit the Qt
// version in use sets for image readers. The only part that differs between
// Qt 5 and Qt 6: CMake links image_allocation_qt5.cpp or _qt6.cpp.
#pragma once

#include <QtCore/QSize>
#include <QtGui/QImage>

// An Indexed8 image of `size` in `image`, its pixels not yet set; false
// (and `image` null) when it exceeds the limit or cannot be allocated.
bool AllocateIndexedImage(QSize size, QImage& image);
