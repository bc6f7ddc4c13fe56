#include "device_source.h"

#include <cerrno>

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

// Only a device in text mode is touched: asking a closed one would warn.
BinaryReading::BinaryReading(QIODevice* device)
    : device_(device), text_(device != nullptr && device->isTextModeEnabled()) {
    if (text_) device_->setTextModeEnabled(false);
}

BinaryReading::~BinaryReading() {
    if (text_) device_->setTextModeEnabled(true);
}

TailReading PeekDeviceTail(QIODevice* device) {
    TailReading reading;
    if (device == nullptr || !device->isReadable() || device->isSequential()) return reading;
    const BinaryReading binary(device);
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

bool DeviceSource::StartRows(int& error) {
    dry_ = false;
    if (device_ != nullptr && device_->seek(0)) return true;
    error = EIO;
    return false;
}

// Once the device runs dry it is not asked again: a device that delivers
// nothing at its end may still block or fail on every later read.
std::size_t DeviceSource::ReadRow(std::uint8_t* into, std::size_t count) {
    if (dry_) return 0;
    const qint64 got = ReadFully(*device_, reinterpret_cast<char*>(into), static_cast<qint64>(count));
    dry_ = got < static_cast<qint64>(count);
    return static_cast<std::size_t>(got);
}
