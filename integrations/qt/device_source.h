// A picture handed over as a Qt device, as the decode reads it: its size
// and its bytes at an offset. Only random-access devices qualify: the tail
// sits at the end, and the rows start at offset 0 wherever the device was
// left. Peeking at the tail leaves the device where it was. The bytes are
// read as they are, even from a device opened in text mode.
#pragma once

#include <QtCore/QIODevice>

#include "decode/picture_source.h"
#include "eel/probe.h"

// Text mode drops every CR a device delivers, and pixels and tails are
// bytes: it is off while this lives, and as the caller had it afterwards.
class BinaryReading {
public:
    explicit BinaryReading(QIODevice* device);
    ~BinaryReading();
    BinaryReading(const BinaryReading&) = delete;
    BinaryReading& operator=(const BinaryReading&) = delete;

private:
    QIODevice* device_;
    bool text_;
};

// The reading of the device's last 32 bytes. A missing, closed or
// sequential device reads as ProbeUnreadable, one shorter than a tail (or
// one that delivers less) as ProbeOther. The position is restored.
TailReading PeekDeviceTail(QIODevice* device);

class DeviceSource : public PictureSource {
public:
    explicit DeviceSource(QIODevice* device) : device_(device), binary_(device) {}

    // A missing, closed or sequential device, or one that cannot seek to
    // its start, is refused with EIO.
    bool Open(int& error) override;
    void Close() override {}
    bool Size(std::uint64_t& size) override;
    std::size_t ReadAt(std::uint64_t offset, std::uint8_t* into, std::size_t count) override;

private:
    QIODevice* device_;
    BinaryReading binary_;
    bool dry_ = false;  // the device delivered less than asked once
};
