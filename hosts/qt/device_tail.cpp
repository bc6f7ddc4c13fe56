#include "device_tail.h"

#include <cstring>

namespace {

// QIODevice::read may deliver less than asked before the end; keeps asking
// until it has `count` bytes or the device has no more.
qint64 ReadFully(QIODevice& device, char* into, qint64 count) {
    qint64 got = 0;
    while (got < count) {
        const qint64 now = device.read(into + got, count - got);
        if (now <= 0) break;
        got += now;
    }
    return got;
}

}  // namespace

TailReading PeekDeviceTail(QIODevice* device) {
    TailReading reading;
    if (device == nullptr || !device->isReadable() || device->isSequential()) return reading;
    reading.kind = ProbeOther;
    const qint64 size = device->size();
    if (size < kEelTailSize) return reading;

    const qint64 start = device->pos();
    std::uint8_t tail[kEelTailSize];
    const bool complete = device->seek(size - kEelTailSize) &&
                          ReadFully(*device, reinterpret_cast<char*>(tail), kEelTailSize) == kEelTailSize;
    device->seek(start);
    return complete ? ClassifyTail(tail) : reading;
}

qint64 ReadPixelRows(QIODevice& device, QImage& image) {
    const int width = image.width();
    qint64 delivered = 0;
    bool more = device.seek(0);
    for (int y = 0; y < image.height(); ++y) {
        char* row = reinterpret_cast<char*>(image.scanLine(y));
        const qint64 got = more ? ReadFully(device, row, width) : 0;
        // Once the device runs dry, the rest of this row and all rows below
        // stay index 0.
        std::memset(row + got, 0, static_cast<std::size_t>(width - got));
        more = got == width;
        delivered += got;
    }
    return delivered;
}
