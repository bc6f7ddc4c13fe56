// The colour table handed to the host and the X680x0 colour word it is made
// from: 16 bits, green 15-11, red 10-6, blue 5-1, bit 0 ignored.
#pragma once

#include <cstdint>

// Laid out as a Windows RGBQUAD.
struct ColourEntry {
    std::uint8_t blue;
    std::uint8_t green;
    std::uint8_t red;
    std::uint8_t zero;
};

struct ColourTable {
    ColourEntry entries[256];
};

static_assert(sizeof(ColourEntry) == 4, "an entry is one RGBQUAD");
static_assert(sizeof(ColourTable) == 1024, "256 RGBQUADs");

// Widens each 5-bit channel to 8 bits so that 0 stays 0 and 31 becomes 255.
ColourEntry ExpandColourWord(std::uint16_t word);

// Index i shown as grey i: how tools show a picture no palette colours, so
// that its owner can still see what it is.
ColourTable GreyRampTable();
