#include <QtGui/QImageIOHandler>

#include "image_allocation.h"

// Qt 6 applies QImageReader::allocationLimit() (128 MB by default, which a
// program may change) and refuses sizes it cannot represent.
bool AllocateIndexedImage(QSize size, QImage& image) {
    image = QImage();
    if (QImageIOHandler::allocateImage(size, QImage::Format_Indexed8, &image)) return true;
    image = QImage();
    return false;
}
