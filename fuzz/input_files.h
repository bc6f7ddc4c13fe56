// Untrusted bytes as files: the code under test reads paths, not memory.
// Each process gets one folder of its own, removed when the process ends;
// a write that fails stops the run, since every check after it would lie.
// Also tells whether a call left a file open.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "eel_fixture.h"
#include "fuzz_check.h"

namespace fuzzinput {

inline const fixture::TempFolder& Folder() {
    static const fixture::TempFolder folder;
    return folder;
}

// The path of `name` in this process's folder.
inline std::string PathOf(const std::string& name) { return Folder() / name; }

inline bool WriteBytes(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

// Writes `size` bytes to `name` in this process's folder and returns its path.
inline std::string Store(const std::string& name, const std::uint8_t* data, std::size_t size) {
    const std::string path = PathOf(name);
    FUZZ_CHECK(WriteBytes(path, data, size));
    return path;
}

inline std::string Store(const std::string& name, const fixture::Bytes& bytes) {
    return Store(name, bytes.data(), bytes.size());
}

// Makes sure `name` does not exist in this process's folder.
inline void Remove(const std::string& name) { std::remove(PathOf(name).c_str()); }

// The lowest free file descriptor. A stream the code under test leaves
// open holds the lowest one there was, so this moves.
inline int LowestFreeDescriptor() {
    const int descriptor = open("/dev/null", O_RDONLY);
    if (descriptor >= 0) close(descriptor);
    return descriptor;
}

}  // namespace fuzzinput
