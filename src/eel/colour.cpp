#include "colour.h"

namespace {

std::uint8_t Widen5(unsigned value) {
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

ColourTable GreyRampTable() {
    ColourTable table{};
    for (unsigned i = 0; i < 256; ++i) {
        const auto level = static_cast<std::uint8_t>(i);
        table.entries[i] = ColourEntry{level, level, level, 0};
    }
    return table;
}

namespace {

// One loop per order, so the order is chosen once per call, not per pixel.
template <int kRed, int kGreen, int kBlue, int kBytes>
void ColourAll(const std::uint8_t* indices, std::size_t count, const ColourTable& table, std::uint8_t* out) {
    for (std::size_t i = 0; i < count; ++i, out += kBytes) {
        const ColourEntry& colour = table.entries[indices[i]];
        out[kRed] = colour.red;
        out[kGreen] = colour.green;
        out[kBlue] = colour.blue;
        if (kBytes == 4) out[3] = 255;
    }
}

}  // namespace

void ColourIndices(const std::uint8_t* indices, std::size_t count, const ColourTable& table, PixelOrder order,
                   std::uint8_t* out) {
    switch (order) {
        case PixelOrder::Rgb: return ColourAll<0, 1, 2, 3>(indices, count, table, out);
        case PixelOrder::Rgba: return ColourAll<0, 1, 2, 4>(indices, count, table, out);
        case PixelOrder::Bgra: return ColourAll<2, 1, 0, 4>(indices, count, table, out);
    }
}
