// Any bytes as a picture handed to the thumbnail module (thumbnail_input.h
// says how the first two bytes choose the size, channel order and layout):
// a picture's thumbnail has the size of the fit and fills exactly its rows,
// nothing beside them, alpha opaque; anything else is refused with the
// memory untouched. A small picture's thumbnail is the model's
// (thumbnail_model.h) pixel for pixel; a large one's pixels each lie
// between the darkest and the brightest colour the picture holds, as any
// average must. The picture is read from memory; no file is opened.
#include <algorithm>
#include <cstring>
#include <vector>

#include "decode/memory_source.h"
#include "eel_model.h"
#include "fuzz_check.h"
#include "thumbnail/thumbnail.h"
#include "thumbnail_input.h"
#include "thumbnail_model.h"

namespace {

constexpr std::uint8_t kUntouched = 0xA5;
constexpr std::uint64_t kLargestModelled = 1024;  // pixels the model averages per run

const ColourTable& Colours() {
    static const ColourTable colours = model::TableOfWords(fixture::Words(256, 1));
    return colours;
}

ThumbnailPixels OrderOf(unsigned order) {
    return order == 1 ? ThumbnailPixels::Bgra : order == 2 ? ThumbnailPixels::Rgba : ThumbnailPixels::Rgb;
}

// Red, green, blue of byte `i` of a pixel in `pixels` order; 3 for alpha.
unsigned ChannelOf(ThumbnailPixels pixels, std::size_t i) {
    if (i == 3) return 3;
    return pixels == ThumbnailPixels::Bgra ? 2 - static_cast<unsigned>(i) : static_cast<unsigned>(i);
}

// The lowest and highest of each channel over the picture's pixels: the
// file's first width x height bytes, and index 0 when it holds fewer.
struct Bounds {
    std::uint8_t low[3] = {255, 255, 255}, high[3] = {0, 0, 0};
};

Bounds BoundsOf(const std::uint8_t* data, std::size_t size, std::uint64_t pixels) {
    bool present[256] = {};
    const std::size_t held = static_cast<std::size_t>(std::min<std::uint64_t>(size, pixels));
    for (std::size_t i = 0; i < held; ++i) present[data[i]] = true;
    if (held < pixels) present[0] = true;
    Bounds bounds;
    for (int index = 0; index < 256; ++index) {
        if (!present[index]) continue;
        const ColourEntry& colour = Colours().entries[index];
        const std::uint8_t rgb[3] = {colour.red, colour.green, colour.blue};
        for (int c = 0; c < 3; ++c) {
            bounds.low[c] = std::min(bounds.low[c], rgb[c]);
            bounds.high[c] = std::max(bounds.high[c], rgb[c]);
        }
    }
    return bounds;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const thumbnailinput::Input input = thumbnailinput::Parse(data, size);
    MemorySource source(input.picture, input.pictureSize);
    EcgPicture picture = ReadEcgPicture(source, nullptr, Colours());
    const ThumbnailSize fit = FitThumbnail(picture.width, picture.height, input.longest);
    const ThumbnailPixels pixels = OrderOf(input.order);
    const std::size_t bytes = BytesPerPixel(pixels);
    const std::size_t stride = std::size_t{fit.width} * bytes + input.padding;
    // One guard row's worth of bytes before and after the rows.
    std::vector<std::uint8_t> memory(stride * (std::size_t{fit.height} + 2) + 1, kUntouched);
    ThumbnailLayout layout = PackedThumbnail(memory.data() + stride, fit, pixels);
    layout.step = static_cast<std::ptrdiff_t>(stride);
    if (input.bottomUp && fit.height > 0) {
        layout.top = memory.data() + stride * fit.height;
        layout.step = -layout.step;
    }

    const ThumbnailStatus status = ReadThumbnail(source, picture, layout);
    const bool isPicture = picture.status == EcgStatus::Decoded;
    const std::uint64_t count = PixelCount(picture);
    if (!isPicture || count == 0) {
        FUZZ_CHECK(status == ThumbnailStatus::NoSize);
        FUZZ_CHECK(std::all_of(memory.begin(), memory.end(), [](std::uint8_t b) { return b == kUntouched; }));
        return 0;
    }
    FUZZ_CHECK(status == ThumbnailStatus::Made);
    const model::ThumbSize modelled = model::FitThumb(picture.width, picture.height, input.longest);
    FUZZ_CHECK(fit.width == modelled.width && fit.height == modelled.height);
    FUZZ_CHECK(fit.width <= input.longest && fit.height <= input.longest);
    FUZZ_CHECK(picture.bytesRead == std::min<std::uint64_t>(input.pictureSize, count));

    model::ThumbImage expected;
    if (count <= kLargestModelled) {
        const fixture::Bytes file(input.picture, input.picture + input.pictureSize);
        expected = model::Thumbnail(file, Colours(), input.longest);
    }
    const Bounds bounds = BoundsOf(input.picture, input.pictureSize, count);
    for (std::size_t row = 0; row < fit.height + 2u; ++row) {
        // Memory row 0 and the last are the guards; in between, thumbnail rows.
        const std::uint8_t* at = memory.data() + row * stride;
        const bool guard = row == 0 || row == fit.height + 1u;
        const std::size_t y = input.bottomUp ? fit.height - row : row - 1;
        for (std::size_t i = 0; i < stride; ++i) {
            if (guard || i >= fit.width * bytes) {
                FUZZ_CHECK(at[i] == kUntouched);
                continue;
            }
            const unsigned channel = ChannelOf(pixels, i % bytes);
            if (channel == 3) {
                FUZZ_CHECK(at[i] == 255);
            } else if (!expected.rgb.empty()) {
                FUZZ_CHECK(at[i] == expected.rgb[(y * fit.width + i / bytes) * 3 + channel]);
            } else {
                FUZZ_CHECK(at[i] >= bounds.low[channel] && at[i] <= bounds.high[channel]);
            }
        }
    }
    FUZZ_CHECK(memory.back() == kUntouched);
    return 0;
}
