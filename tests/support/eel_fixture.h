// Builds EEL pictures, EEL palettes and raw palettes from a readable recipe
// and writes them into a temporary folder of the test's own, for the native
// tests, the Windows test host and the fuzzers' seed generator alike. A
// fixture that cannot be made (no temporary folder, a write or read that
// fails) is reported through ReportFailure: every check after it would lie.
#pragma once

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace fixture {

// How a fixture that cannot be made fails the run. By default it prints
// the reason and aborts, the only loud way a fuzzer or plain program has;
// GoogleTest programs include fixture_gtest.h, which turns it into a
// failure of the running test instead.
using FailureReport = void (*)(const std::string& what);

inline void PrintAndAbort(const std::string& what) {
    std::fprintf(stderr, "fixture: %s\n", what.c_str());
    std::abort();
}

inline FailureReport& ReportFailure() {
    static FailureReport report = PrintAndAbort;
    return report;
}

using Bytes = std::vector<std::uint8_t>;

struct Tail {
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::string signature = "EEL ";  // four bytes; may hold a NUL
    std::string type = ".ECG";
};

// The 32-byte tail: header (width, height big-endian at 4 and 6), trailer.
inline Bytes TailBytes(const Tail& tail) {
    Bytes bytes(32, 0);
    bytes[2] = 0x12;  // header word and trailer word are not interpreted
    bytes[3] = 0x34;
    bytes[4] = static_cast<std::uint8_t>(tail.width >> 8);
    bytes[5] = static_cast<std::uint8_t>(tail.width);
    bytes[6] = static_cast<std::uint8_t>(tail.height >> 8);
    bytes[7] = static_cast<std::uint8_t>(tail.height);
    for (std::size_t i = 0; i < 4 && i < tail.signature.size(); ++i)
        bytes[16 + i] = static_cast<std::uint8_t>(tail.signature[i]);
    for (std::size_t i = 0; i < 4 && i < tail.type.size(); ++i)
        bytes[20 + i] = static_cast<std::uint8_t>(tail.type[i]);
    bytes[24] = 0x56;
    bytes[25] = 0x78;
    return bytes;
}

inline Bytes Concat(Bytes data, const Bytes& more) {
    data.insert(data.end(), more.begin(), more.end());
    return data;
}

// Pixel (x, y) of the recipe pictures: varied enough that a swapped row,
// column or byte shows.
inline std::uint8_t PixelAt(std::uint32_t x, std::uint32_t y) {
    return static_cast<std::uint8_t>(x * 7u + y * 13u + 1u);
}

// An ECG picture: `rows` rows of pixels (all of them unless fewer are
// given, to make a short picture), then the tail.
inline Bytes Picture(std::uint16_t width, std::uint16_t height, long rows = -1) {
    const std::uint32_t count = rows < 0 ? height : static_cast<std::uint32_t>(rows);
    Bytes data;
    data.reserve(std::size_t{width} * count + 32);
    for (std::uint32_t y = 0; y < count; ++y)
        for (std::uint32_t x = 0; x < width; ++x) data.push_back(PixelAt(x, y));
    return Concat(data, TailBytes({width, height, "EEL ", ".ECG"}));
}

inline Bytes ColourWords(const std::vector<std::uint16_t>& words) {
    Bytes bytes;
    for (std::uint16_t w : words) {
        bytes.push_back(static_cast<std::uint8_t>(w >> 8));
        bytes.push_back(static_cast<std::uint8_t>(w));
    }
    return bytes;
}

// Colour word i of the recipe palettes: every channel and bit 0 vary.
inline std::uint16_t WordAt(std::uint32_t i) { return static_cast<std::uint16_t>(i * 0x0101u + 0x2345u); }

inline std::vector<std::uint16_t> Words(std::uint32_t count, std::uint32_t offset = 0) {
    std::vector<std::uint16_t> words;
    for (std::uint32_t i = 0; i < count; ++i) words.push_back(WordAt(i + offset));
    return words;
}

// An EEL palette announcing width x height entries and holding `words`.
inline Bytes EelPalette(std::uint16_t width, std::uint16_t height,
                        const std::vector<std::uint16_t>& words) {
    return Concat(ColourWords(words), TailBytes({width, height, "EEL ", ".EPL"}));
}

// A 5-bit channel widened to 8 bits: 0 stays 0, 31 becomes 255.
inline std::uint8_t Widen5(unsigned c) { return static_cast<std::uint8_t>((c << 3 | c >> 2) & 0xFFu); }

// The RGBQUAD a colour word stands for (green 15-11, red 10-6, blue 5-1),
// worked out here from the word's layout, as a little-endian value.
inline std::uint32_t Rgbquad(std::uint16_t word) {
    return std::uint32_t{Widen5(word >> 1 & 31u)} | std::uint32_t{Widen5(word >> 11 & 31u)} << 8 |
           std::uint32_t{Widen5(word >> 6 & 31u)} << 16;
}

// The little-endian 32-bit value at `at`, as a host reads the block's fields.
inline std::uint32_t Le32(const std::uint8_t* at) {
    return std::uint32_t{at[0]} | std::uint32_t{at[1]} << 8 | std::uint32_t{at[2]} << 16 |
           std::uint32_t{at[3]} << 24;
}

// Writes `size` bytes to `path`: 0 when all of them reached the file,
// else the system's reason (an errno value). For callers that decide
// themselves what a failure means.
inline int TryWriteFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return errno != 0 ? errno : EIO;
    errno = 0;
    int error = size == 0 || std::fwrite(data, 1, size, file) == size ? 0 : (errno != 0 ? errno : EIO);
    errno = 0;
    if (std::fclose(file) != 0 && error == 0) error = errno != 0 ? errno : EIO;
    return error;
}

inline void WriteFile(const std::string& path, const Bytes& bytes) {
    if (const int error = TryWriteFile(path, bytes.data(), bytes.size()))
        ReportFailure()("cannot write " + path + ": " + std::strerror(error));
}

inline Bytes ReadFile(const std::string& path) {
    Bytes bytes;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        ReportFailure()("cannot open " + path + ": " + std::strerror(errno));
        return bytes;
    }
    std::uint8_t chunk[4096];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
    if (std::ferror(file)) ReportFailure()("cannot read " + path + ": " + std::strerror(errno));
    std::fclose(file);
    return bytes;
}

// A fresh folder, removed with everything in it when the object goes. When
// none can be made, the failure is reported with the system's reason and
// the path names a folder that does not exist, so that nothing is written
// anywhere else.
class TempFolder {
public:
    TempFolder() {
        static unsigned serial = 0;
        std::error_code error;
        const std::filesystem::path base = std::filesystem::temp_directory_path(error);
        if (error) {
            path_ = "eeltest-not-made";
            ReportFailure()("no temporary folder: " + error.message());
            return;
        }
        // Another name only while the one tried exists already.
        for (int attempt = 0; attempt < kAttempts; ++attempt) {
            path_ = (base / ("eeltest-" + std::to_string(Stamp()) + "-" + std::to_string(serial++))).string();
            if (std::filesystem::create_directory(path_, error)) {
                made_ = true;
                return;
            }
            if (error) break;
        }
        const std::string reason = error ? error.message() : std::to_string(kAttempts) + " names taken";
        path_ = (base / "eeltest-not-made").string();
        ReportFailure()("cannot make a temporary folder in " + base.string() + ": " + reason);
    }
    ~TempFolder() {
        std::error_code error;
        if (made_) std::filesystem::remove_all(path_, error);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    // `name` appended after this folder's own separator.
    std::string operator/(const std::string& name) const { return path_ + kSeparator + name; }

#ifdef _WIN32
    static constexpr char kSeparator = '\\';
#else
    static constexpr char kSeparator = '/';
#endif

private:
    static unsigned long long Stamp() {
        return static_cast<unsigned long long>(
            std::filesystem::file_time_type::clock::now().time_since_epoch().count());
    }
    static constexpr int kAttempts = 100;
    std::string path_;
    bool made_ = false;
};

}  // namespace fixture
