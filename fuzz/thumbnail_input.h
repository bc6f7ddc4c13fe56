// How one fuzz input becomes a thumbnail request: a byte of the size asked
// for (bits 0-4: 1 to 32) and the channel order (bits 6-7), a byte of the
// row layout (bits 0-2: padding bytes after each row, bit 3: bottom-up),
// then the picture's bytes. Any byte string is a valid input. The size is
// capped so that no input can make the thumbnail, or a run, large.
#pragma once

#include <algorithm>
#include <cstdint>

#include "eel_fixture.h"

namespace thumbnailinput {

using fixture::Bytes;

constexpr unsigned kLargestSize = 32;

struct Input {
    std::uint32_t longest = 1;
    unsigned order = 0;  // 0 RGB, 1 BGRA, 2 RGBA, 3 RGB again
    std::size_t padding = 0;
    bool bottomUp = false;
    const std::uint8_t* picture = nullptr;
    std::size_t pictureSize = 0;
};

inline Input Parse(const std::uint8_t* data, std::size_t size) {
    Input input;
    const std::uint8_t request = size > 0 ? data[0] : 0;
    const std::uint8_t layout = size > 1 ? data[1] : 0;
    input.longest = (request & (kLargestSize - 1u)) + 1u;
    input.order = request >> 6;
    input.padding = layout & 7u;
    input.bottomUp = (layout & 8u) != 0;
    const std::size_t start = size < 2 ? size : 2;
    input.picture = data + start;
    input.pictureSize = size - start;
    return input;
}

// The inverse, for the seed corpus.
inline Bytes Join(std::uint32_t longest, unsigned order, unsigned padding, bool bottomUp, const Bytes& picture) {
    Bytes input(2 + picture.size());
    input[0] = static_cast<std::uint8_t>(((longest - 1u) & (kLargestSize - 1u)) | (order & 3u) << 6);
    input[1] = static_cast<std::uint8_t>((padding & 7u) | (bottomUp ? 8u : 0u));
    std::copy(picture.begin(), picture.end(), input.begin() + 2);
    return input;
}

}  // namespace thumbnailinput
