// The Qt plug-in's reader (integrations/qt) over any file handed over as
// a Qt device (a QBuffer, which has no file name, so no palette is looked
// for). The first byte of the input says whether the device is in text
// mode (bit 0) and where it was left (bits 1-7, an offset into the file);
// the rest is the file. What the handler says (canRead, the size) and what
// it reads (the image's size, grey-ramp colours, every pixel) must be what
// the independent model says of the file, and the device is left in the
// caller's mode. Qt's own image limit keeps each picture under kMostMiB.
#include <QtCore/QBuffer>
#include <QtCore/QByteArray>
#include <QtCore/QSize>
#include <QtCore/QVariant>
#include <QtGui/QImage>

#include <cstdlib>
#include <cstring>

#include "ecg_handler.h"
#include "eel_model.h"
#include "fuzz_check.h"

namespace {

using fixture::Bytes;

constexpr const char* kMostMiB = "1";  // QT_IMAGEIO_MAXALLOC: 256 K pixels as Qt counts them
constexpr std::uint64_t kMostPixels = 1u << 20;
// Each row costs a read through Qt's device, whatever its width: taller
// pictures are only asked their size (the decode's own targets read them),
// so that a run takes microseconds, not milliseconds.
constexpr std::uint16_t kMostRows = 1024;
const std::uint8_t kZeros[65535] = {};  // a row past the file's end

// Once: Qt's warnings (the reader names every refusal) go nowhere, and the
// image limit is set before Qt first reads it.
bool QuietAndBounded() {
    setenv("QT_IMAGEIO_MAXALLOC", kMostMiB, 1);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    return true;
}

void CheckImage(const QImage& image, const Bytes& file, const model::Tail& tail) {
    FUZZ_CHECK(image.format() == QImage::Format_Indexed8);
    FUZZ_CHECK(image.width() == tail.width && image.height() == tail.height);
    const QVector<QRgb> colours = image.colorTable();
    FUZZ_CHECK(colours.size() == 256);
    for (int i = 0; i < 256; ++i) FUZZ_CHECK(colours[i] == qRgb(i, i, i));
    for (std::uint32_t y = 0; y < tail.height; ++y) {
        const std::uint8_t* row = image.constScanLine(static_cast<int>(y));
        const std::size_t got = model::DeliveredBytes(file, tail.width, y);
        if (got > 0) FUZZ_CHECK(std::memcmp(row, file.data() + std::size_t{y} * tail.width, got) == 0);
        FUZZ_CHECK(std::memcmp(row + got, kZeros, tail.width - got) == 0);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = QuietAndBounded();
    (void)ready;
    if (size < 1) return 0;
    const bool textMode = data[0] & 1u;
    const Bytes file(data + 1, data + size);
    const model::Tail tail = model::ReadTail(file);
    const bool picture = tail.kind == model::Kind::Image;

    QByteArray bytes(reinterpret_cast<const char*>(file.data()), static_cast<int>(file.size()));
    QBuffer buffer(&bytes);
    buffer.open(textMode ? QIODevice::ReadOnly | QIODevice::Text : QIODevice::ReadOnly);
    const qint64 leftAt = std::min<qint64>(data[0] >> 1, static_cast<qint64>(file.size()));
    buffer.seek(leftAt);

    EcgHandler handler;
    handler.setDevice(&buffer);
    FUZZ_CHECK(EcgHandler::canRead(&buffer) == picture);
    FUZZ_CHECK(buffer.pos() == leftAt);
    const QVariant size2 = handler.option(QImageIOHandler::Size);
    FUZZ_CHECK(size2.isValid() == picture);
    if (picture) FUZZ_CHECK(size2.toSize() == QSize(tail.width, tail.height));

    if (tail.height > kMostRows) return 0;
    QImage image;
    const std::uint64_t pixels = std::uint64_t{tail.width} * tail.height;
    const bool read = handler.read(&image);
    FUZZ_CHECK(buffer.isTextModeEnabled() == textMode);
    if (!picture || pixels == 0) {
        FUZZ_CHECK(!read);
        return 0;
    }
    // Within Qt's limit it is read; beyond, Qt may refuse it.
    if (pixels <= kMostPixels / 4) FUZZ_CHECK(read);
    if (read) CheckImage(image, file, tail);
    return 0;
}
