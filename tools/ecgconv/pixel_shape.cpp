#include "pixel_shape.h"

namespace {

bool ParseTerm(const std::string& text, unsigned& term) {
    if (text.empty() || text.size() > 2) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    term = static_cast<unsigned>(std::stoul(text));
    return term >= 1 && term <= kMaxAspectTerm;
}

// round(length x numerator / denominator); only ever called to stretch.
std::uint64_t Scale(std::uint64_t length, unsigned numerator, unsigned denominator) {
    return (length * numerator + denominator / 2u) / denominator;
}

// The source position for output position `out` of `outLength`, sampled at
// the output pixel's centre.
std::uint32_t SourceOf(std::uint64_t out, std::uint64_t outLength, std::uint32_t length) {
    return static_cast<std::uint32_t>((2u * out + 1u) * length / (2u * outLength));
}

}  // namespace

bool ParsePixelAspect(const std::string& text, PixelAspect& aspect) {
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos) return false;
    PixelAspect parsed;
    if (!ParseTerm(text.substr(0, colon), parsed.across) ||
        !ParseTerm(text.substr(colon + 1), parsed.down)) {
        return false;
    }
    aspect = parsed;
    return true;
}

OutputSize CorrectedSize(std::uint32_t width, std::uint32_t height, PixelAspect aspect) {
    if (aspect.across >= aspect.down) return {Scale(width, aspect.across, aspect.down), height};
    return {width, Scale(height, aspect.down, aspect.across)};
}

IndexedImage CorrectAspect(const IndexedImage& image, PixelAspect aspect) {
    const OutputSize size = CorrectedSize(image.width, image.height, aspect);
    IndexedImage out;
    out.width = static_cast<std::uint32_t>(size.width);
    out.height = static_cast<std::uint32_t>(size.height);
    out.colours = image.colours;
    out.pixels.resize(std::size_t{out.width} * out.height);
    for (std::uint32_t y = 0; y < out.height; ++y) {
        const std::uint8_t* source = image.Row(SourceOf(y, out.height, image.height));
        std::uint8_t* row = out.pixels.data() + std::size_t{y} * out.width;
        for (std::uint32_t x = 0; x < out.width; ++x) row[x] = source[SourceOf(x, out.width, image.width)];
    }
    return out;
}
