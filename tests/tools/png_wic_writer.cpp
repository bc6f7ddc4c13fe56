// Writes pictures through the Windows build's PNG writer (the imaging
// component) for png_wic_check.py, which reads them back with ImageMagick
// and its own chunk reader. For each case: NAME.png, and NAME.expect with
// what it must hold (width and height as 32-bit little-endian numbers, the
// 256 colours as red, green, blue, the indices top row first).
// Also checks in process that a stream that cannot be written and a picture
// without pixels give false with a reason.
// usage: png_wic_writer FOLDER; exit status 0, 1 on a failed check.
#include <cstdio>
#include <string>

#include "indexed_image.h"
#include "png_output.h"

namespace {

struct Case {
    const char* name;
    std::uint32_t width;
    std::uint32_t height;
    // The index at (x, y) and colour i, as the case wants them.
    std::uint8_t (*index)(std::uint32_t x, std::uint32_t y);
    ColourEntry (*colour)(int i);
};

// 256 colours that all differ, so each colour read back names its index.
ColourEntry Distinct(int i) {
    const auto byte = [](int value) { return static_cast<std::uint8_t>(value & 0xFF); };
    return ColourEntry{byte(i * 37), byte(255 - i), byte(i), 0};
}

// Four colours, each 64 times over: an encoder that merged or sorted the
// palette would change the indices.
ColourEntry Repeated(int i) {
    const auto level = static_cast<std::uint8_t>((i % 4) * 85);
    return ColourEntry{level, level, level, 0};
}

ColourEntry Black(int) { return ColourEntry{0, 0, 0, 0}; }

std::uint8_t Diagonal(std::uint32_t x, std::uint32_t y) { return static_cast<std::uint8_t>((x * 7 + y * 13) & 0xFF); }
std::uint8_t Last(std::uint32_t, std::uint32_t) { return 255; }
std::uint8_t Column(std::uint32_t x, std::uint32_t y) { return static_cast<std::uint8_t>((x + y) & 0xFF); }

const Case kCases[] = {
    {"one", 1, 1, Last, Distinct},
    {"odd", 5, 3, Diagonal, Distinct},          // rows not a multiple of 4 bytes
    {"every", 256, 4, Column, Distinct},        // every index in every row
    {"wide", 4099, 2, Diagonal, Distinct},
    {"tall", 3, 2001, Diagonal, Distinct},
    {"repeated", 33, 9, Diagonal, Repeated},
    {"black", 16, 16, Column, Black},           // a picture no palette coloured
};

IndexedImage Make(const Case& c) {
    IndexedImage image;
    image.width = c.width;
    image.height = c.height;
    image.pixels.resize(std::size_t{c.width} * c.height);
    for (std::uint32_t y = 0; y < c.height; ++y) {
        for (std::uint32_t x = 0; x < c.width; ++x) image.pixels[std::size_t{y} * c.width + x] = c.index(x, y);
    }
    for (int i = 0; i < 256; ++i) image.colours.entries[i] = c.colour(i);
    return image;
}

bool WriteExpectation(const std::string& path, const IndexedImage& image) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    std::string bytes;
    for (const std::uint32_t number : {image.width, image.height}) {
        for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>(number >> shift & 0xFF);
    }
    for (const ColourEntry& entry : image.colours.entries) {
        bytes += static_cast<char>(entry.red);
        bytes += static_cast<char>(entry.green);
        bytes += static_cast<char>(entry.blue);
    }
    bytes.append(image.pixels.begin(), image.pixels.end());
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

bool WriteCase(const std::string& folder, const Case& c) {
    const IndexedImage image = Make(c);
    const std::string png = folder + "/" + c.name + ".png";
    std::FILE* file = std::fopen(png.c_str(), "wb");
    std::string error;
    const bool encoded = file != nullptr && WritePng(image, file, error);
    const bool closed = file != nullptr && std::fclose(file) == 0;
    if (!encoded || !closed) {
        std::fprintf(stderr, "FAIL %s: not written: %s\n", png.c_str(), error.c_str());
        return false;
    }
    if (!WriteExpectation(folder + "/" + c.name + ".expect", image)) {
        std::fprintf(stderr, "FAIL %s: expectation not written\n", c.name);
        return false;
    }
    return true;
}

// False, and a line on stderr, unless WritePng refuses with a reason.
bool Refuses(const char* what, const IndexedImage& image, std::FILE* file) {
    std::string error;
    const bool written = WritePng(image, file, error);
    if (written || error.empty()) {
        std::fprintf(stderr, "FAIL %s: WritePng answered %d, reason '%s'\n", what, written, error.c_str());
        return false;
    }
    std::printf("%s: refused: %s\n", what, error.c_str());
    return true;
}

bool FailuresAreReported(const std::string& folder) {
    const std::string path = folder + "/refused.bin";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    bool reported = Refuses("a picture without pixels", IndexedImage{}, file);
    const long length = std::ftell(file);
    std::fclose(file);
    if (length != 0) {
        std::fprintf(stderr, "FAIL a picture without pixels: %ld bytes written\n", length);
        reported = false;
    }
    file = std::fopen(path.c_str(), "rb");  // a stream that takes no writes
    if (file == nullptr) return false;
    reported = Refuses("a read-only stream", Make(kCases[1]), file) && reported;
    std::fclose(file);
    std::remove(path.c_str());
    return reported;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: png_wic_writer FOLDER\n");
        return 2;
    }
    bool passed = true;
    for (const Case& c : kCases) passed = WriteCase(argv[1], c) && passed;
    passed = FailuresAreReported(argv[1]) && passed;
    return passed ? 0 : 1;
}
