// Writes small LZH archives of stored (-lh0-) files with level-0 headers,
// byte by byte, for the fuzzers' seeds: the layout MS-DOS and X680x0
// archivers wrote, names in Shift-JIS with '\\' between folders. (The
// container tests use a real archiver's archives; see tests/container/.)
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lzhfixture {

using Bytes = std::vector<std::uint8_t>;

struct LzhEntry {
    std::string name;  // raw bytes, at most 255
    Bytes data;
    long claimedOriginal = -1;  // the original size the header states; -1: the data's own
};

// CRC-16 as LZH archivers reckon it (polynomial 0xA001, reflected).
inline std::uint16_t Crc16(const Bytes& data) {
    std::uint16_t crc = 0;
    for (std::uint8_t byte : data) {
        crc = static_cast<std::uint16_t>(crc ^ byte);
        for (int bit = 0; bit < 8; ++bit) crc = static_cast<std::uint16_t>((crc >> 1) ^ ((crc & 1u) ? 0xA001u : 0u));
    }
    return crc;
}

inline Bytes StoredLzh(const std::vector<LzhEntry>& entries) {
    Bytes out;
    for (const LzhEntry& entry : entries) {
        Bytes header;  // from the method on: what the header size and sum cover
        const std::string method = "-lh0-";
        header.insert(header.end(), method.begin(), method.end());
        const std::uint32_t size = static_cast<std::uint32_t>(entry.data.size());
        const std::uint32_t original =
            entry.claimedOriginal < 0 ? size : static_cast<std::uint32_t>(entry.claimedOriginal);
        for (const std::uint32_t field : {size, original})  // packed, then original size
            for (int i = 0; i < 4; ++i) header.push_back(static_cast<std::uint8_t>(field >> (8 * i)));
        const std::uint8_t stamp[] = {0x20, 0x60, 0x85, 0x1A};  // 12:01:00 on 1993-04-05
        header.insert(header.end(), stamp, stamp + 4);
        header.push_back(0x20);  // archive attribute
        header.push_back(0);     // header level 0
        header.push_back(static_cast<std::uint8_t>(entry.name.size()));
        header.insert(header.end(), entry.name.begin(), entry.name.end());
        const std::uint16_t crc = Crc16(entry.data);
        header.push_back(static_cast<std::uint8_t>(crc));
        header.push_back(static_cast<std::uint8_t>(crc >> 8));
        std::uint8_t sum = 0;
        for (std::uint8_t byte : header) sum = static_cast<std::uint8_t>(sum + byte);
        out.push_back(static_cast<std::uint8_t>(header.size()));
        out.push_back(sum);
        out.insert(out.end(), header.begin(), header.end());
        out.insert(out.end(), entry.data.begin(), entry.data.end());
    }
    out.push_back(0);  // the end mark
    return out;
}

}  // namespace lzhfixture
