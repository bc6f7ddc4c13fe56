// How one fuzz input becomes the files of a whole decode: a layout byte,
// the palette's length (two bytes, little-endian), the palette's bytes,
// then the picture's. Any byte string is a valid input; missing parts are
// empty. Join is the inverse, for the seed corpus.
#pragma once

#include <cstdint>

#include "eel_fixture.h"

namespace decodeinput {

using fixture::Bytes;

// Where the palette bytes go; bits 0-1 of the layout byte.
enum Placement : std::uint8_t {
    NoPalette = 0,
    Companion = 1,           // PIC.EPL
    DefaultOnly = 2,         // default.epl beside the picture
    PictureAsCompanion = 3,  // PIC.EPL is a copy of the picture, default.epl the palette
};

struct Input {
    Placement placement = NoPalette;
    unsigned failingAllocation = 0;  // bits 2-3: 0 none, else the n-th request fails
    Bytes palette;
    Bytes picture;
};

inline Input Parse(const std::uint8_t* data, std::size_t size) {
    Input input;
    const std::uint8_t layout = size > 0 ? data[0] : 0;
    input.placement = static_cast<Placement>(layout & 3u);
    input.failingAllocation = layout >> 2 & 3u;
    std::size_t length = 0;
    if (size > 1) length = data[1];
    if (size > 2) length |= std::size_t{data[2]} << 8;
    const std::size_t start = size < 3 ? size : 3;
    if (length > size - start) length = size - start;
    input.palette.assign(data + start, data + start + length);
    input.picture.assign(data + start + length, data + size);
    return input;
}

// The palette files an input places beside its picture; null for none.
struct Palettes {
    const Bytes* companion;  // PIC.EPL
    const Bytes* fallback;   // default.epl
};

inline Palettes PalettesOf(const Input& input) {
    switch (input.placement) {
        case NoPalette: break;
        case Companion: return {&input.palette, nullptr};
        case DefaultOnly: return {nullptr, &input.palette};
        case PictureAsCompanion: return {&input.picture, &input.palette};
    }
    return {nullptr, nullptr};
}

inline Bytes Join(const Input& input) {
    const std::size_t length = input.palette.size() < 0xFFFF ? input.palette.size() : 0xFFFF;
    Bytes bytes;
    bytes.reserve(3 + length + input.picture.size());
    bytes.push_back(static_cast<std::uint8_t>(input.placement | input.failingAllocation << 2));
    bytes.push_back(static_cast<std::uint8_t>(length));
    bytes.push_back(static_cast<std::uint8_t>(length >> 8));
    bytes.insert(bytes.end(), input.palette.begin(), input.palette.begin() + static_cast<long>(length));
    bytes.insert(bytes.end(), input.picture.begin(), input.picture.end());
    return bytes;
}

}  // namespace decodeinput
