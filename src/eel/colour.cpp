#include "colour.h"

namespace {

std::uint8_t Widen5(unsigned value) {
    // The top three bits are repeated at the bottom: 16 gives 128 + 4 = 132, and 31 gives 248 + 7
    // = 255.
    const unsigned c = value & 31u;
    return static_cast<std::uint8_t>(c << 3 | c >> 2);
}

}  // namespace

ColourEntry ExpandColourWord(std::uint16_t word) {
    ColourEntry entry{};
    entry.green = Widen5(word >> 11u);
    entry.red = Widen5(word >> 6u);
    entry.blue = Widen5(word >> 1u);
    return entry;
}

namespace {

// Made once, by the compiler: every decode asks for this table, and a loop
// of 256 here would run on each of them.
constexpr ColourTable MakeGreyRamp() {
    ColourTable table{};
    for (unsigned i = 0; i < 256; ++i) {
        const auto level = static_cast<std::uint8_t>(i);
        table.entries[i] = ColourEntry{level, level, level, 0};
    }
    return table;
}

constexpr ColourTable kGreyRamp = MakeGreyRamp();

}  // namespace

ColourTable GreyRampTable() { return kGreyRamp; }
