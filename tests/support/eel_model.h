// A second, deliberately plain reading of the EEL formats, written from the
// file layout rather than from src/ (only the ColourTable type is shared),
// so the fuzz targets and the tests can compare what the code did with what
// the bytes say: the tail's kind and dimensions, the colour table a palette
// file gives, and the bytes a picture's rows get.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "eel/colour.h"
#include "eel_fixture.h"

namespace model {

using fixture::Bytes;

enum class Kind { Other, Image, Palette };

struct Tail {
    Kind kind = Kind::Other;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
};

inline std::uint8_t FoldAscii(std::uint8_t c) {
    return c >= 'A' && c <= 'Z' ? static_cast<std::uint8_t>(c - 'A' + 'a') : c;
}

// Four bytes at `at` equal `text` (lower case), ignoring ASCII case only.
inline bool SameFolded(const std::uint8_t* at, const char* text) {
    for (int i = 0; i < 4; ++i)
        if (FoldAscii(at[i]) != static_cast<std::uint8_t>(text[i])) return false;
    return true;
}

inline std::uint16_t BigEndianAt(const std::uint8_t* at) {
    return static_cast<std::uint16_t>(at[0] * 256 + at[1]);
}

// A file shorter than the 32-byte tail counts as no EEL file at all.
inline Tail ReadTail(const std::uint8_t* data, std::size_t size) {
    Tail tail;
    if (size < 32) return tail;
    const std::uint8_t* header = data + size - 32;
    const std::uint8_t* trailer = data + size - 16;
    if (!SameFolded(trailer, "eel ")) return tail;
    if (SameFolded(trailer + 4, ".ecg")) tail.kind = Kind::Image;
    if (SameFolded(trailer + 4, ".epl")) tail.kind = Kind::Palette;
    if (tail.kind != Kind::Other) {
        tail.width = BigEndianAt(header + 4);
        tail.height = BigEndianAt(header + 6);
    }
    return tail;
}

inline Tail ReadTail(const Bytes& file) { return ReadTail(file.data(), file.size()); }

inline ColourEntry Colour(std::uint16_t word) {
    using fixture::Widen5;
    return {Widen5(word >> 1 & 31u), Widen5(word >> 11 & 31u), Widen5(word >> 6 & 31u), 0};
}

// The table a palette file gives, or nothing when it is not usable (a
// picture). Words past what the file holds or announces are black.
inline std::optional<ColourTable> PaletteOf(const Bytes& file) {
    const Tail tail = ReadTail(file);
    if (tail.kind == Kind::Image) return std::nullopt;
    std::uint64_t announced = 512;
    if (tail.kind == Kind::Palette) announced = std::uint64_t{tail.width} * tail.height * 2;
    std::size_t bytes = announced < 512 ? static_cast<std::size_t>(announced) : 512;
    if (bytes > file.size()) bytes = file.size();
    ColourTable table{};
    for (std::size_t i = 0; i < 256; ++i) {
        const std::uint8_t high = 2 * i < bytes ? file[2 * i] : 0;
        const std::uint8_t low = 2 * i + 1 < bytes ? file[2 * i + 1] : 0;
        table.entries[i] = Colour(static_cast<std::uint16_t>(high * 256 + low));
    }
    return table;
}

// The table a picture's decode colours it with: its companion's when that
// is usable, else default.epl's, else black. Null: no such file.
inline ColourTable ColoursOf(const Bytes* companion, const Bytes* fallback) {
    if (companion != nullptr)
        if (auto table = PaletteOf(*companion)) return *table;
    if (fallback != nullptr)
        if (auto table = PaletteOf(*fallback)) return *table;
    return ColourTable{};
}

// The table a list of colour words gives: those words, then black.
inline ColourTable TableOfWords(const std::vector<std::uint16_t>& words) {
    ColourTable table{};
    for (std::size_t i = 0; i < 256 && i < words.size(); ++i) table.entries[i] = Colour(words[i]);
    return table;
}

// The table tools show a picture no palette colours with: index i as grey i.
inline ColourTable GreyRamp() {
    ColourTable table{};
    for (unsigned i = 0; i < 256; ++i) {
        const auto level = static_cast<std::uint8_t>(i);
        table.entries[i] = {level, level, level, 0};
    }
    return table;
}

inline bool SameTable(const ColourTable& a, const ColourTable& b) {
    for (std::size_t i = 0; i < 256; ++i) {
        const ColourEntry& x = a.entries[i];
        const ColourEntry& y = b.entries[i];
        if (x.blue != y.blue || x.green != y.green || x.red != y.red || x.zero != y.zero) return false;
    }
    return true;
}

// How many bytes of file row y (top row first) the reads deliver: the
// file's bytes from y * width on, the tail included, at most width of them.
inline std::size_t DeliveredBytes(const Bytes& file, std::uint16_t width, std::uint32_t y) {
    const std::uint64_t start = std::uint64_t{y} * width;
    if (start >= file.size()) return 0;
    const std::uint64_t left = file.size() - start;
    return static_cast<std::size_t>(left < width ? left : width);
}

}  // namespace model
