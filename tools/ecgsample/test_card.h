// The sample picture: a test card of colour bars, grey and primary ramps, a
// checkerboard, a hue disc and a colour cube, at any size. Pure geometry,
// no text, so every size gives a complete card; the palette spans the whole
// colour word range the X680x0 offers.
#pragma once

#include <cstdint>
#include <vector>

struct TestCard {
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::vector<std::uint8_t> pixels;   // palette indices, top row first
    std::vector<std::uint16_t> words;   // 256 X680x0 colour words
};

TestCard MakeTestCard(std::uint16_t width, std::uint16_t height);
