#include "zip_lzma.h"

#include <lzma.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

constexpr std::uint16_t kLzmaMethod = 14;
// The library takes a method by its low byte only: so is it taken here.
bool Lzma(const std::uint8_t* method) { return method[0] == kLzmaMethod; }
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

// The need of the entry whose local header is at `local`, if that says
// LZMA and its properties can be read there: under the local header's name, which the
// library gives the entry, and the directory's `listed` when that differs.
void AddNeed(ByteSource& bytes, std::uint64_t local, const std::string& listed, std::vector<ZipLzmaNeed>& needs) {
    std::uint8_t head[kLocalBytes];
    std::uint8_t properties[9];
    if (!ReadExactly(bytes, local, head, sizeof head) || Le32(head) != 0x04034B50 || !Lzma(head + 8)) return;
    std::string name(Le16(head + 26), '\0');
    if (!ReadExactly(bytes, local + kLocalBytes, reinterpret_cast<std::uint8_t*>(&name[0]), name.size())) return;
    const std::uint64_t data = local + kLocalBytes + name.size() + Le16(head + 28);
    if (!ReadExactly(bytes, data, properties, sizeof properties) || Le16(properties + 2) != 5) return;
    const std::uint64_t memory = DecoderMemory(properties + 4);
    if (memory == 0) return;
    // The library's names are C strings: a NUL stored in one ends it.
    const auto named = [](std::string text) { return text.substr(0, text.find('\0')); };
    needs.push_back({named(name), memory});
    if (!listed.empty() && named(listed) != named(name)) needs.push_back({named(listed), memory});
}

// Without a directory the library reads the archive as a stream, looking
// for each local header's signature after the last entry's data, where
// the entry itself may not say how long that is: so is every signature
// here, wherever it lies.
std::vector<ZipLzmaNeed> LocalNeeds(ByteSource& bytes, std::uint64_t size) {
    std::vector<ZipLzmaNeed> needs;
    constexpr std::size_t kChunk = 64 * 1024;
    const std::unique_ptr<std::uint8_t[]> chunk(new std::uint8_t[kChunk]);
    for (std::uint64_t from = 0; from + 4 <= size; from += kChunk - 3) {
        const std::size_t got = bytes.ReadAt(from, chunk.get(), static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, size - from)));
        if (got < 4) break;
        for (std::size_t at = 0; at + 4 <= got; ++at) {
            if (std::memcmp(chunk.get() + at, "PK\x03\x04", 4) != 0) continue;
            AddNeed(bytes, from + at, "", needs);
        }
        if (got < kChunk) break;
    }
    return needs;
}

}  // namespace

std::vector<ZipLzmaNeed> ZipLzmaNeeds(ByteSource& bytes, std::uint64_t size) {
    std::vector<ZipLzmaNeed> needs;
    const std::uint64_t end = EndRecord(bytes, size);
    std::uint8_t record[kEndBytes];
    if (end == size || !ReadExactly(bytes, end, record, sizeof record)) return LocalNeeds(bytes, size);
    const std::uint32_t count = Le16(record + 10);
    const std::uint32_t length = Le32(record + 12);
    const std::uint32_t stated = Le32(record + 16);
    // A directory that cannot be walked here (ZIP64's, or one that lies)
    // the library may not walk either: it may read the archive as a stream.
    // So is one that lists nothing.
    if (count == 0 || count == 0xFFFF || length == 0xFFFFFFFF || stated == 0xFFFFFFFF || length > end)
        return LocalNeeds(bytes, size);
    // The directory lies just before its end record; a program before the
    // archive (a self-extracting one) moves every offset by as much.
    const std::uint64_t directory = end - length;
    if (directory < stated) return LocalNeeds(bytes, size);
    const std::uint64_t shift = directory - stated;
    Window window(bytes, end);
    std::uint64_t at = directory;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t* r = window.At(at, kRecordBytes);
        const std::uint8_t* name = r != nullptr && Le32(r) == 0x02014B50 ? window.At(at + kRecordBytes, Le16(r + 28)) : nullptr;
        if (name == nullptr || (Lzma(r + 10) && Le32(r + 42) == 0xFFFFFFFF)) {
            std::vector<ZipLzmaNeed> local = LocalNeeds(bytes, size);
            needs.insert(needs.end(), local.begin(), local.end());
            break;
        }
        const std::uint32_t nameLength = Le16(r + 28);
        // Only an LZMA entry's local header is read: the library reads
        // each once, and a reader of the archive reads each byte once.
        if (Lzma(r + 10))
            AddNeed(bytes, shift + Le32(r + 42), std::string(reinterpret_cast<const char*>(name), nameLength), needs);
        at += kRecordBytes + nameLength + Le16(r + 30) + Le16(r + 32);
    }
    return needs;
}
