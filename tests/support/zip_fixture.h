// Writes small ZIP archives of stored (uncompressed) entries byte by byte,
// for the container tests: whatever names and flags a test gives, and
// sizes that lie, which no well-behaved archiver writes. Each entry's local
// header, its data, then the central directory and its end record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zipfixture {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint16_t kEncrypted = 0x0001;  // general purpose flag bits
constexpr std::uint16_t kUtf8Name = 0x0800;

struct ZipEntry {
    std::string name;  // raw bytes, as stored
    Bytes data;
    std::uint16_t flags = 0;
    long claimedSize = -1;  // the size both headers state; -1: the data's own
};

inline std::uint32_t Crc32(const Bytes& data) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::uint8_t byte : data) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline void Put16(Bytes& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

inline void Put32(Bytes& out, std::uint32_t value) {
    Put16(out, value & 0xFFFFu);
    Put16(out, value >> 16);
}

// The fields a local header and a central directory entry share, from
// "version needed" to the extra field's length.
inline void PutCommon(Bytes& out, const ZipEntry& entry) {
    const std::uint32_t size = entry.claimedSize < 0 ? static_cast<std::uint32_t>(entry.data.size())
                                                     : static_cast<std::uint32_t>(entry.claimedSize);
    Put16(out, 20);
    Put16(out, entry.flags);
    Put16(out, 0);       // stored
    Put16(out, 0x6020);  // 12:01:00
    Put16(out, 0x1A85);  // 1993-04-05
    Put32(out, Crc32(entry.data));
    Put32(out, size);
    Put32(out, size);
    Put16(out, static_cast<std::uint32_t>(entry.name.size()));
    Put16(out, 0);
}

inline Bytes StoredZip(const std::vector<ZipEntry>& entries) {
    Bytes out;
    std::vector<std::uint32_t> offsets;
    for (const ZipEntry& entry : entries) {
        offsets.push_back(static_cast<std::uint32_t>(out.size()));
        Put32(out, 0x04034B50);
        PutCommon(out, entry);
        out.insert(out.end(), entry.name.begin(), entry.name.end());
        out.insert(out.end(), entry.data.begin(), entry.data.end());
    }
    const std::uint32_t directory = static_cast<std::uint32_t>(out.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        Put32(out, 0x02014B50);
        Put16(out, 20);  // made by
        PutCommon(out, entries[i]);
        Put16(out, 0);   // comment length
        Put16(out, 0);   // disk
        Put16(out, 0);   // internal attributes
        Put32(out, entries[i].name.empty() || entries[i].name.back() != '/' ? 0 : 0x10);
        Put32(out, offsets[i]);
        out.insert(out.end(), entries[i].name.begin(), entries[i].name.end());
    }
    const std::uint32_t directorySize = static_cast<std::uint32_t>(out.size()) - directory;
    Put32(out, 0x06054B50);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, static_cast<std::uint32_t>(entries.size()));
    Put16(out, static_cast<std::uint32_t>(entries.size()));
    Put32(out, directorySize);
    Put32(out, directory);
    Put16(out, 0);
    return out;
}

}  // namespace zipfixture
