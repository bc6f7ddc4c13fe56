/*
 * Lays out an EEL file from a finished data area and a tail built from size and type. Words go out
 * byte by byte, so the result doesn't depend on the host's byte order.
 */
#include "eel_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

void PutBigEndian16(std::uint8_t* at, std::uint16_t value) {
    at[0] = static_cast<std::uint8_t>(value >> 8);
    at[1] = static_cast<std::uint8_t>(value);
}

// Bytes not set here stay 0. A width of 256 is stored as 01 00 at offsets 4 and 5.
std::vector<std::uint8_t> Tail(std::uint16_t width, std::uint16_t height, const char (&type)[5]) {
    std::vector<std::uint8_t> tail(32, 0);
    PutBigEndian16(&tail[4], width);
    PutBigEndian16(&tail[6], height);
    std::memcpy(&tail[16], "EEL ", 4);
    std::memcpy(&tail[20], type, 4);
    return tail;
}

}  // namespace

bool WriteEelFile(const std::string& path, const std::vector<std::uint8_t>& data,
                  std::uint16_t width, std::uint16_t height, const char (&type)[5]) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const std::vector<std::uint8_t> tail = Tail(width, height, type);
    bool written = std::fwrite(data.data(), 1, data.size(), file) == data.size();
    // The write stands before `written`, so it is not skipped after an earlier failure.
    written = std::fwrite(tail.data(), 1, tail.size(), file) == tail.size() && written;
    // Buffered bytes may fail only at the close, so its result counts too.
    written = std::fclose(file) == 0 && written;
    if (!written) {
        const int error = errno;  // the caller reports why the write failed
        std::remove(path.c_str());
        errno = error;
    }
    return written;
}

std::vector<std::uint8_t> StoredWords(const std::vector<std::uint16_t>& words) {
    std::vector<std::uint8_t> bytes(words.size() * 2);
    for (std::size_t i = 0; i < words.size(); ++i) PutBigEndian16(&bytes[2 * i], words[i]);
    return bytes;
}
