#include "device_source.h"

#include <cerrno>
#include <cstdint>

#include "decode/read_until_full.h"

// Only a device in text mode is touched: asking a closed one would warn.
BinaryReading::BinaryReading(QIODevice* device)
    : device_(device), text_(device != nullptr && device->isTextModeEnabled()) {
    if (text_) device_->setTextModeEnabled(false);
}

BinaryReading::~BinaryReading() {
    if (text_) device_->setTextModeEnabled(true);
}

TailReading PeekDeviceTail(QIODevice* device) {
    DeviceSource source(device);
    TailReading reading;
    if (device == nullptr || !device->isReadable() || device->isSequential()) return reading;
    const qint64 start = device->pos();
    if (source.Open(reading.openError)) reading = ReadTailOf(source);
    device->seek(start);
    return reading;
}

bool DeviceSource::Open(int& error) {
    dry_ = false;
    error = 0;
    if (device_ != nullptr && device_->isReadable() && !device_->isSequential() && device_->seek(0)) return true;
    error = EIO;
    return false;
}

bool DeviceSource::Size(std::uint64_t& size) {
    const qint64 bytes = device_->size();
    if (bytes < 0) return false;
    size = static_cast<std::uint64_t>(bytes);
    return true;
}

// Once the device runs dry it is not asked again: a device that delivers
// nothing at its end may still block or fail on every later read.
std::size_t DeviceSource::ReadAt(std::uint64_t offset, std::uint8_t* into, std::size_t count) {
    const auto at = static_cast<qint64>(offset);
    if (offset > static_cast<std::uint64_t>(INT64_MAX) || (device_->pos() != at && !device_->seek(at))) return 0;
    if (dry_) return 0;
    const std::size_t got = ReadUntilFull(into, count, [this](std::uint8_t* to, std::size_t left) {
        return static_cast<long long>(device_->read(reinterpret_cast<char*>(to), static_cast<qint64>(left)));
    });
    dry_ = got < count;
    return got;
}
