#include "test_card.h"

#include <cmath>

namespace {

// Palette layout: which index range holds which family of colours.
constexpr unsigned kBlack = 0;
constexpr unsigned kBarsFirst = 1;  // white, yellow, cyan, green, magenta, red, blue
constexpr unsigned kBarCount = 7;
constexpr unsigned kBackground = 9;
constexpr unsigned kFrame = 10;
constexpr unsigned kGreyRamp = 32;
constexpr unsigned kRedRamp = 64;
constexpr unsigned kGreenRamp = 96;
constexpr unsigned kBlueRamp = 128;
constexpr unsigned kHues = 160;  // 32 hues around the wheel
constexpr unsigned kCube = 192;  // 4 x 4 x 4 colour cube
constexpr unsigned kRampSteps = 32;

std::uint16_t Word(unsigned red, unsigned green, unsigned blue) {
    return static_cast<std::uint16_t>((green & 31u) << 11 | (red & 31u) << 6 | (blue & 31u) << 1);
}

// One of six 60-degree sectors, fully saturated, as 5-bit channels.
std::uint16_t HueWord(unsigned step) {
    const unsigned position = step * 6u * 31u / kRampSteps;  // 0 .. 6 x 31
    const unsigned sector = position / 31u;
    const unsigned rise = position % 31u;
    const unsigned fall = 31u - rise;
    switch (sector) {
        case 0: return Word(31, rise, 0);
        case 1: return Word(fall, 31, 0);
        case 2: return Word(0, 31, rise);
        case 3: return Word(0, fall, 31);
        case 4: return Word(rise, 0, 31);
        default: return Word(31, 0, fall);
    }
}

std::vector<std::uint16_t> MakePalette() {
    std::vector<std::uint16_t> words(256, 0);
    const std::uint16_t bars[kBarCount] = {Word(31, 31, 31), Word(31, 31, 0), Word(0, 31, 31),
                                           Word(0, 31, 0),   Word(31, 0, 31), Word(31, 0, 0),
                                           Word(0, 0, 31)};
    for (unsigned i = 0; i < kBarCount; ++i) words[kBarsFirst + i] = bars[i];
    words[kBackground] = Word(12, 12, 12);
    words[kFrame] = Word(24, 24, 24);
    for (unsigned i = 0; i < kRampSteps; ++i) {
        words[kGreyRamp + i] = Word(i, i, i);
        words[kRedRamp + i] = Word(i, 0, 0);
        words[kGreenRamp + i] = Word(0, i, 0);
        words[kBlueRamp + i] = Word(0, 0, i);
        words[kHues + i] = HueWord(i);
    }
    for (unsigned i = 0; i < 64; ++i) {
        words[kCube + i] = Word((i >> 4 & 3u) * 31u / 3u, (i >> 2 & 3u) * 31u / 3u, (i & 3u) * 31u / 3u);
    }
    return words;
}

// Bands from the top: bars (3/8), grey ramp (1/8), red, green and blue
// ramps side by side (1/8), then the pattern band (the rest).
unsigned BarsAndRamps(unsigned x, unsigned y, unsigned w, unsigned h) {
    const unsigned step = x * kRampSteps / w;
    if (y < h * 3u / 8u) return kBarsFirst + x * kBarCount / w;
    if (y < h / 2u) return kGreyRamp + step;
    const unsigned third = x * 3u / w;
    const unsigned inThird = (x - third * w / 3u) * kRampSteps * 3u / w;
    const unsigned ramp = inThird < kRampSteps ? inThird : kRampSteps - 1u;
    return (third == 0 ? kRedRamp : third == 1 ? kGreenRamp : kBlueRamp) + ramp;
}

// The pattern band: checkerboard on the left quarter, colour cube on the
// right quarter, and between them a hue disc drawn 3/4 as wide as it is tall
// so that it looks round when shown with 4:3 pixels.
unsigned Pattern(unsigned x, unsigned y, unsigned w, unsigned h) {
    const unsigned top = h / 2u + h / 8u;
    const unsigned bandHeight = h - top;
    const unsigned cell = bandHeight / 8u > 0 ? bandHeight / 8u : 1u;
    if (x < w / 4u) return ((x / cell + (y - top) / cell) % 2u) ? kBarsFirst : kBlack;
    if (x >= w - w / 4u) {
        const unsigned column = (x - (w - w / 4u)) * 8u / (w / 4u);
        const unsigned row = (y - top) * 8u / bandHeight;
        return kCube + row * 8u + column;
    }
    const double cy = top + bandHeight / 2.0;
    const double cx = w / 2.0;
    const double ry = bandHeight * 0.45;
    const double rx = ry * 0.75;
    const double dx = (x + 0.5 - cx) / rx;
    const double dy = (y + 0.5 - cy) / ry;
    if (dx * dx + dy * dy > 1.0) return kBackground;
    const double turn = std::atan2(dy, dx) / (2.0 * 3.14159265358979323846) + 0.5;  // 0 .. 1
    const auto hue = static_cast<unsigned>(turn * kRampSteps);
    return kHues + (hue < kRampSteps ? hue : kRampSteps - 1u);
}

unsigned IndexAt(unsigned x, unsigned y, unsigned w, unsigned h) {
    if (x == 0 || y == 0 || x + 1 == w || y + 1 == h) return kFrame;
    if (y < h / 2u + h / 8u) return BarsAndRamps(x, y, w, h);
    return Pattern(x, y, w, h);
}

}  // namespace

TestCard MakeTestCard(std::uint16_t width, std::uint16_t height) {
    TestCard card;
    card.width = width;
    card.height = height;
    card.words = MakePalette();
    card.pixels.reserve(std::size_t{width} * height);
    for (unsigned y = 0; y < height; ++y) {
        for (unsigned x = 0; x < width; ++x) {
            card.pixels.push_back(static_cast<std::uint8_t>(IndexAt(x, y, width, height)));
        }
    }
    return card;
}
