#include "zip_lzma.h"

#include <lzma.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

constexpr std::uint16_t kLzmaMethod = 14;
constexpr std::size_t kEndBytes = 22;
constexpr std::size_t kRecordBytes = 46;
constexpr std::size_t kLocalBytes = 30;

std::uint32_t Le16(const std::uint8_t* p) { return static_cast<std::uint32_t>(p[0] | p[1] << 8); }
std::uint32_t Le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

bool ReadExactly(ByteSource& bytes, std::uint64_t offset, std::uint8_t* into, std::size_t count) {
    return bytes.ReadAt(offset, into, count) == count;
}

// The directory's reads go through a window, so that an archive of many
// entries costs few reads of its source.
class Window {
public:
    Window(ByteSource& bytes, std::uint64_t end) : bytes_(bytes), end_(end) {}
    const std::uint8_t* At(std::uint64_t offset, std::size_t count) {
        if (count > kSize || offset > end_ || count > end_ - offset) return nullptr;
        if (offset < start_ || offset + count > start_ + length_) {
            start_ = offset;
            length_ = static_cast<std::size_t>(std::min<std::uint64_t>(kSize, end_ - offset));
            if (!ReadExactly(bytes_, start_, data_.get(), length_)) length_ = 0;
            if (length_ < count) return nullptr;
        }
        return data_.get() + (offset - start_);
    }

private:
    static constexpr std::size_t kSize = 128 * 1024;  // a record with the longest name, extra and comment fits
    ByteSource& bytes_;
    std::uint64_t end_;
    std::unique_ptr<std::uint8_t[]> data_{new std::uint8_t[kSize]};
    std::uint64_t start_ = 0;
    std::size_t length_ = 0;
};

// Where the end record is (the last one), or size when there is none.
std::uint64_t EndRecord(ByteSource& bytes, std::uint64_t size) {
    const std::size_t length = static_cast<std::size_t>(std::min<std::uint64_t>(size, 65535 + kEndBytes));
    if (length < kEndBytes) return size;
    const std::unique_ptr<std::uint8_t[]> tail(new std::uint8_t[length]);
    if (!ReadExactly(bytes, size - length, tail.get(), length)) return size;
    for (std::size_t at = length - kEndBytes + 1; at-- > 0;)
        if (std::memcmp(tail.get() + at, "PK\x05\x06", 4) == 0) return size - length + at;
    return size;
}

// What the LZMA decoder of these properties takes, as liblzma counts it;
// 0 when they are not LZMA's.
std::uint64_t DecoderMemory(const std::uint8_t* properties) {
    unsigned p = properties[0];
    if (p >= 9 * 5 * 5) return 0;
    lzma_options_lzma options{};
    options.lc = p % 9;
    p /= 9;
    options.lp = p % 5;
    options.pb = p / 5;
    options.dict_size = Le32(properties + 1);
    lzma_filter filters[] = {{LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    const std::uint64_t memory = lzma_raw_decoder_memusage(filters);
    return memory == UINT64_MAX ? 0 : memory;
}

}  // namespace

std::vector<ZipLzmaNeed> ZipLzmaNeeds(ByteSource& bytes, std::uint64_t size) {
    std::vector<ZipLzmaNeed> needs;
    const std::uint64_t end = EndRecord(bytes, size);
    std::uint8_t record[kEndBytes];
    if (end == size || !ReadExactly(bytes, end, record, sizeof record)) return needs;
    const std::uint32_t count = Le16(record + 10);
    const std::uint32_t length = Le32(record + 12);
    const std::uint32_t stated = Le32(record + 16);
    if (count == 0xFFFF || length == 0xFFFFFFFF || stated == 0xFFFFFFFF || length > end) return needs;
    // The directory lies just before its end record; a program before the
    // archive (a self-extracting one) moves every offset by as much.
    const std::uint64_t directory = end - length;
    if (directory < stated) return needs;
    const std::uint64_t shift = directory - stated;
    Window window(bytes, end);
    std::uint64_t at = directory;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t* r = window.At(at, kRecordBytes);
        if (r == nullptr || Le32(r) != 0x02014B50) break;
        const std::uint32_t nameLength = Le16(r + 28);
        const std::uint64_t next = at + kRecordBytes + nameLength + Le16(r + 30) + Le16(r + 32);
        const std::uint8_t* name = window.At(at + kRecordBytes, nameLength);
        if (name == nullptr) break;
        if (Le16(r + 10) == kLzmaMethod && Le32(r + 42) != 0xFFFFFFFF) {
            const std::string stored(reinterpret_cast<const char*>(name), nameLength);
            const std::uint64_t local = shift + Le32(r + 42);
            std::uint8_t head[kLocalBytes];
            std::uint8_t properties[9];
            if (ReadExactly(bytes, local, head, sizeof head) && Le32(head) == 0x04034B50 &&
                ReadExactly(bytes, local + kLocalBytes + Le16(head + 26) + Le16(head + 28), properties,
                            sizeof properties) &&
                Le16(properties + 2) == 5) {
                const std::uint64_t memory = DecoderMemory(properties + 4);
                if (memory != 0) needs.push_back({stored, memory});
            }
        }
        at = next;
    }
    return needs;
}
