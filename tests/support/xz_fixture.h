// Writes small tar and xz files byte by byte, for the fuzz seeds: a ustar
// header, and an xz stream whose one block holds its data as LZMA2's
// uncompressed chunks, so that the dictionary its header asks for can be
// anything (4 GiB, which no encoder writes) while the file stays a few
// hundred bytes. Every check sum is the one the format says.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <string>
#include <vector>

#include "zip_fixture.h"

namespace xzfixture {

using Bytes = std::vector<std::uint8_t>;

// One file of `data` as a ustar archive, its two end blocks after it.
inline Bytes Tar(const std::string& name, const Bytes& data) {
    Bytes out(512 + (data.size() + 511) / 512 * 512 + 1024, 0);
    std::uint8_t* header = out.data();
    std::memcpy(header, name.data(), std::min<std::size_t>(name.size(), 100));
    const auto octal = [&](std::size_t at, std::size_t width, std::uint64_t value) {
        std::snprintf(reinterpret_cast<char*>(header + at), width, "%0*llo", static_cast<int>(width - 1),
                      static_cast<unsigned long long>(value));
    };
    octal(100, 8, 0644);
    octal(108, 8, 0);
    octal(116, 8, 0);
    octal(124, 12, data.size());
    octal(136, 12, 733924860);
    header[156] = '0';
    std::memcpy(header + 257, "ustar\0" "00", 8);
    std::memset(header + 148, ' ', 8);
    unsigned sum = 0;
    for (std::size_t i = 0; i < 512; ++i) sum += header[i];
    std::snprintf(reinterpret_cast<char*>(header + 148), 8, "%06o", sum);
    if (!data.empty()) std::memcpy(out.data() + 512, data.data(), data.size());
    return out;
}

inline void Le32(Bytes& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

inline void Number(Bytes& out, std::uint64_t value) {
    while (value >= 0x80) {
        out.push_back(static_cast<std::uint8_t>(value | 0x80));
        value >>= 7;
    }
    out.push_back(static_cast<std::uint8_t>(value));
}

inline std::uint32_t Crc32Of(const Bytes& bytes, std::size_t from, std::size_t to) {
    return zipfixture::Crc32(Bytes(bytes.begin() + static_cast<long>(from), bytes.begin() + static_cast<long>(to)));
}

// `data` as one xz stream (CRC32 check) of one block, its LZMA2 filter's
// dictionary property `dictionaryBits` (40: 4 GiB less one byte; 28: 64 MiB).
inline Bytes Xz(const Bytes& data, std::uint8_t dictionaryBits) {
    Bytes out = {0xFD, '7', 'z', 'X', 'Z', 0, 0x00, 0x01};  // stream flags: CRC32
    Le32(out, Crc32Of(out, 6, 8));
    // The block header: its size, no sizes stored, one filter (LZMA2).
    const std::size_t block = out.size();
    out.insert(out.end(), {0x02, 0x00, 0x21, 0x01, dictionaryBits, 0x00, 0x00, 0x00});
    Le32(out, Crc32Of(out, block, out.size()));
    // Uncompressed chunks of at most 64 KiB, the first resetting the dictionary.
    for (std::size_t at = 0; at < data.size();) {
        const std::size_t length = std::min<std::size_t>(data.size() - at, 65536);
        out.push_back(at == 0 ? 0x01 : 0x02);
        out.push_back(static_cast<std::uint8_t>((length - 1) >> 8));
        out.push_back(static_cast<std::uint8_t>(length - 1));
        out.insert(out.end(), data.begin() + static_cast<long>(at), data.begin() + static_cast<long>(at + length));
        at += length;
    }
    out.push_back(0x00);  // the end of the LZMA2 data
    const std::size_t unpadded = out.size() - block;
    while (out.size() % 4 != 0) out.push_back(0);
    Le32(out, zipfixture::Crc32(data));
    // The index: one record, and the footer pointing back at it.
    const std::size_t index = out.size();
    out.push_back(0x00);
    Number(out, 1);
    Number(out, unpadded + 4);  // with the check
    Number(out, data.size());
    while (out.size() % 4 != 0) out.push_back(0);
    Le32(out, Crc32Of(out, index, out.size()));
    const std::size_t backward = (out.size() - index) / 4 - 1;
    const std::size_t footer = out.size();
    Le32(out, 0);
    Le32(out, static_cast<std::uint32_t>(backward));
    out.insert(out.end(), {0x00, 0x01});
    const std::uint32_t crc = Crc32Of(out, footer + 4, footer + 10);
    for (std::size_t i = 0; i < 4; ++i) out[footer + i] = static_cast<std::uint8_t>(crc >> (8 * i));
    out.insert(out.end(), {'Y', 'Z'});
    return out;
}

}  // namespace xzfixture
