/*
 * Tells Qt whether a device holds a picture, its size and format, and reads its pixels. canRead,
 * read and option each peek at the device's tail afresh instead of keeping a reading, so they can
 * be called in any order. read then checks the size, allocates the indexed image, sets its colours
 * and fills its rows.
 */
#include "ecg_handler.h"

#include <QtCore/QSize>
#include <QtCore/QVariant>
#include <QtCore/QtDebug>

#include "device_tail.h"
#include "image_allocation.h"
#include "picture_colours.h"

bool EcgHandler::canRead(QIODevice* device) { return PeekDeviceTail(device).kind == ProbeImage; }

bool EcgHandler::canRead() const {
    if (!canRead(device())) return false;
    // Qt asks this of a handler it made; the format says which handler it was.
    setFormat("ecg");
    return true;
}

bool EcgHandler::read(QImage* image) {
    QIODevice* source = device();
    // Read again: the file may have changed since Qt probed it.
    const TailReading tail = PeekDeviceTail(source);
    if (tail.kind != ProbeImage) {
        qWarning("ecg: %s: not an ECG picture (it has no ECG tail now)", qUtf8Printable(DeviceName(source)));
        return false;
    }
    const QSize size(tail.header.width, tail.header.height);
    // True when either side is zero, so 0 x 480 stops here.
    if (size.isEmpty()) {
        qWarning("ecg: %s: the picture has no pixels (%d x %d)", qUtf8Printable(DeviceName(source)),
                 size.width(), size.height());
        return false;
    }
    // Built in a local, so a refusal leaves the caller's image untouched.
    QImage picture;
    if (!AllocateIndexedImage(size, picture)) {
        qWarning("ecg: %s: %d x %d is too large: beyond the image reader's memory limit",
                 qUtf8Printable(DeviceName(source)), size.width(), size.height());
        return false;
    }
    picture.setColorTable(PictureColours(source));
    // The count is not checked: a device that ends early still gives a full-size picture.
    ReadPixelRows(*source, picture);
    *image = picture;
    return true;
}

QVariant EcgHandler::option(ImageOption option) const {
    if (!supportsOption(option)) return QVariant();
    const TailReading tail = PeekDeviceTail(device());
    if (tail.kind != ProbeImage) return QVariant();
    if (option == Size) return QSize(tail.header.width, tail.header.height);
    // Only ImageFormat gets this far.
    return QImage::Format_Indexed8;
}

bool EcgHandler::supportsOption(ImageOption option) const { return option == Size || option == ImageFormat; }
