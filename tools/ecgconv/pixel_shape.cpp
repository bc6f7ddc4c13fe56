/*
 * Parses "X:Y" terms and resizes images by copying palette indices, never mixing them. The size
 * functions are plain 64-bit arithmetic, to be called and checked before the image functions,
 * because BlankOfSize narrows the result to 32 bits and allocates it. An aspect looks up a source
 * position for each output pixel; a scale spreads each source pixel over a block.
 */
#include "pixel_shape.h"

#include <algorithm>

namespace {

bool ParseTerm(const std::string& text, unsigned largest, unsigned& term) {
    // Two digits at most keep stoul from overflowing, and the digit test below refuses the signs
    // and spaces it would accept. "08" reads as 8, "016" is refused.
    if (text.empty() || text.size() > 2) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    term = static_cast<unsigned>(std::stoul(text));
    return term >= 1 && term <= largest;
}

// "X:Y" with both terms 1..largest; the terms are only written on success.
bool ParseTerms(const std::string& text, unsigned largest, unsigned& across, unsigned& down) {
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos) return false;
    unsigned first = 0;
    unsigned second = 0;
    // A second colon stays in the second term and makes it fail, as does nothing on either side.
    if (!ParseTerm(text.substr(0, colon), largest, first) || !ParseTerm(text.substr(colon + 1), largest, second)) {
        return false;
    }
    across = first;
    down = second;
    return true;
}

// round(length x numerator / denominator); only ever called to stretch.
std::uint64_t Scale(std::uint64_t length, unsigned numerator, unsigned denominator) {
    // Half the denominator is added to round: 512 at 4:3 gives (2048 + 1) / 3 = 683.
    return (length * numerator + denominator / 2u) / denominator;
}

// The source position for output position `out` of `outLength`, sampled at
// the output pixel's centre.
std::uint32_t SourceOf(std::uint64_t out, std::uint64_t outLength, std::uint32_t length) {
    // Stretching 3 to 4 takes sources 0, 1, 1, 2. As 2 x out + 1 stays below 2 x outLength, the
    // result stays below length.
    return static_cast<std::uint32_t>((2u * out + 1u) * length / (2u * outLength));
}

// An image of `size`, already checked to fit, every index 0.
IndexedImage BlankOfSize(const OutputSize& size, const ColourTable& colours) {
    IndexedImage out;
    out.width = static_cast<std::uint32_t>(size.width);
    out.height = static_cast<std::uint32_t>(size.height);
    out.colours = colours;
    out.pixels.resize(std::size_t{out.width} * out.height);
    return out;
}

}  // namespace

bool ParsePixelAspect(const std::string& text, PixelAspect& aspect) {
    return ParseTerms(text, kMaxAspectTerm, aspect.across, aspect.down);
}

bool ParsePixelScale(const std::string& text, PixelScale& scale) {
    return ParseTerms(text, kMaxScaleTerm, scale.across, scale.down);
}

OutputSize CorrectedSize(std::uint32_t width, std::uint32_t height, PixelAspect aspect) {
    // The larger term is the numerator, so one side grows and the other is kept: 768 x 512 at 8:9
    // becomes 768 x 576.
    if (aspect.across >= aspect.down) return {Scale(width, aspect.across, aspect.down), height};
    return {width, Scale(height, aspect.down, aspect.across)};
}

IndexedImage CorrectAspect(const IndexedImage& image, PixelAspect aspect) {
    const OutputSize size = CorrectedSize(image.width, image.height, aspect);
    IndexedImage out = BlankOfSize(size, image.colours);
    for (std::uint32_t y = 0; y < out.height; ++y) {
        const std::uint8_t* source = image.Row(SourceOf(y, out.height, image.height));
        std::uint8_t* row = out.pixels.data() + std::size_t{y} * out.width;
        for (std::uint32_t x = 0; x < out.width; ++x) row[x] = source[SourceOf(x, out.width, image.width)];
    }
    return out;
}

OutputSize ScaledSize(std::uint64_t width, std::uint64_t height, PixelScale scale) {
    return {width * scale.across, height * scale.down};
}

IndexedImage ScalePixels(const IndexedImage& image, PixelScale scale) {
    const OutputSize size = ScaledSize(image.width, image.height, scale);
    IndexedImage out = BlankOfSize(size, image.colours);
    for (std::uint32_t y = 0; y < image.height; ++y) {
        // The first of the scale.down output rows made from source row y: with 3 down, source row
        // 1 starts at output row 3.
        std::uint8_t* first = out.pixels.data() + std::size_t{y} * scale.down * out.width;
        const std::uint8_t* source = image.Row(y);
        for (std::uint32_t x = 0; x < image.width; ++x) {
            for (unsigned copy = 0; copy < scale.across; ++copy) first[std::size_t{x} * scale.across + copy] = source[x];
        }
        // Starts at 1, as copy 0 is the row just built, which must be complete before it is
        // repeated.
        for (unsigned copy = 1; copy < scale.down; ++copy) {
            std::copy(first, first + out.width, first + std::size_t{copy} * out.width);
        }
    }
    return out;
}
