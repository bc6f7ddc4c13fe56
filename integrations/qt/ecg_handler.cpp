/*
 * Answers Qt's questions about size and format from the tail alone, and decodes in two steps.
 * read() first gets size, status and colours through ReadEcgPicture, then allocates the image and
 * has ReadEcgRows fill it from the same DeviceSource. The static canRead serves both the plug-in's
 * probe and the handler's own.
 */
#include "ecg_handler.h"

#include <QtCore/QSize>
#include <QtCore/QVariant>
#include <QtCore/QtDebug>

#include "decode/ecg_decode.h"
#include "device_names.h"
#include "device_source.h"
#include "image_allocation.h"

bool EcgHandler::canRead(QIODevice* device) { return PeekDeviceTail(device).kind == ProbeImage; }

bool EcgHandler::canRead() const {
    if (!canRead(device())) return false;
    // Qt asks this of a handler it made; the format says which handler it was.
    setFormat("ecg");
    return true;
}

bool EcgHandler::read(QImage* image) {
    QIODevice* device = this->device();
    const QByteArray fileName = NativeFileName(device);
    const QString name = DeviceName(device);
    // Its BinaryReading member keeps the device out of text mode until read() returns, so both
    // decode steps see every byte.
    DeviceSource source(device);
    // Read again: the file may have changed since Qt probed it.
    EcgPicture picture = ReadEcgPicture(source, fileName.isEmpty() ? nullptr : fileName.constData(), GreyRampTable());
    if (picture.status != EcgStatus::Decoded) {
        qWarning("ecg: %s: not an ECG picture (it has no ECG tail now)", qUtf8Printable(name));
        return false;
    }
    const QSize size(picture.width, picture.height);
    if (size.isEmpty()) {
        qWarning("ecg: %s: the picture has no pixels (%d x %d)", qUtf8Printable(name), size.width(), size.height());
        return false;
    }
    // Decoded into a local image, so that a failure further down leaves the caller's image
    // untouched.
    QImage decoded;
    if (!AllocateIndexedImage(size, decoded)) {
        qWarning("ecg: %s: %d x %d is too large: beyond the image reader's memory limit", qUtf8Printable(name),
                 size.width(), size.height());
        return false;
    }
    // A missing palette is only worth a warning: the grey ramp passed to ReadEcgPicture stands in.
    if (fileName.isEmpty()) {
        qWarning("ecg: %s: shown in grey: the device has no file name to find the palette by", qUtf8Printable(name));
    } else if (picture.palette.origin == PaletteOrigin::None) {
        qWarning("ecg: %s: shown in grey: no palette found (neither its .EPL nor default.epl)", qUtf8Printable(name));
    }
    decoded.setColorTable(ToRgb(picture.colours));
    // The step is bytesPerLine, not the width, since QImage pads rows to 4 bytes: a picture 5
    // pixels wide steps by 8.
    const RowLayout rows = TopDownRows(decoded.bits(), static_cast<std::size_t>(decoded.bytesPerLine()));
    if (ReadEcgRows(source, picture, rows) != EcgStatus::Decoded) {
        qWarning("ecg: %s: the pixels cannot be read (the device cannot seek to its start)", qUtf8Printable(name));
        return false;
    }
    *image = decoded;
    return true;
}

QVariant EcgHandler::option(ImageOption option) const {
    if (!supportsOption(option)) return QVariant();
    // Peeking restores the position, so asking before read() does not disturb it.
    const TailReading tail = PeekDeviceTail(device());
    if (tail.kind != ProbeImage) return QVariant();
    if (option == Size) return QSize(tail.header.width, tail.header.height);
    return QImage::Format_Indexed8;
}

bool EcgHandler::supportsOption(ImageOption option) const { return option == Size || option == ImageFormat; }
