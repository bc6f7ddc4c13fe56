// The tests' own reading of what a thumbnail must show, shared by every
// host's tests so that each is held to the same pixels: the picture's
// indices as the model reads the file (index 0 past its bytes), coloured,
// then each thumbnail pixel the average of the picture's area it covers,
// its edge pixels weighed by the part inside, rounded half up. A plain sum per thumbnail pixel, for small pictures.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "eel_fixture.h"
#include "eel_model.h"

namespace model {

struct ThumbSize {
    std::uint32_t width = 0, height = 0;
};

// Within a longest x longest square, aspect kept, never grown, half up, at least 1.
inline ThumbSize FitThumb(std::uint32_t width, std::uint32_t height, std::uint32_t longest) {
    if (width == 0 || height == 0 || longest == 0) return {};
    if (width <= longest && height <= longest) return {width, height};
    const bool wide = width >= height;
    const std::uint64_t longer = wide ? width : height, shorter = wide ? height : width;
    // shorter * longest / longer, exactly, rounded half up.
    std::uint32_t scaled = static_cast<std::uint32_t>((2 * shorter * longest + longer) / (2 * longer));
    if (scaled == 0) scaled = 1;
    return wide ? ThumbSize{longest, scaled} : ThumbSize{scaled, longest};
}

// How much of picture pixel `i` (of `count`, each `outCount` units long)
// lies in thumbnail pixel `o` (each `count` units long).
inline std::uint64_t Overlap(std::uint64_t i, std::uint64_t o, std::uint64_t count, std::uint64_t outCount) {
    const std::uint64_t start = std::max(i * outCount, o * count), end = std::min((i + 1) * outCount, (o + 1) * count);
    return end > start ? end - start : 0;
}

// Red, green, blue per pixel, rows top-down and packed: each thumbnail
// pixel the sum of the picture pixels under it, each weighed by the area
// it shares with it, over the whole area, rounded half up.
inline std::vector<std::uint8_t> AreaAverageRgb(const std::vector<std::uint8_t>& rgb, std::uint32_t width,
                                                std::uint32_t height, ThumbSize out) {
    std::vector<std::uint8_t> thumb(std::size_t{out.width} * out.height * 3);
    const std::uint64_t total = std::uint64_t{width} * height;
    for (std::uint32_t r = 0; r < out.height; ++r)
        for (std::uint32_t c = 0; c < out.width; ++c) {
            std::uint64_t sum[3] = {};
            // The picture pixels that can reach this one, and one more each way.
            const std::uint64_t y0 = std::uint64_t{r} * height / out.height, y1 = std::uint64_t{r + 1} * height / out.height + 1;
            const std::uint64_t x0 = std::uint64_t{c} * width / out.width, x1 = std::uint64_t{c + 1} * width / out.width + 1;
            for (std::uint64_t y = y0; y <= y1 && y < height; ++y)
                for (std::uint64_t x = x0; x <= x1 && x < width; ++x) {
                    const std::uint64_t weight = Overlap(x, c, width, out.width) * Overlap(y, r, height, out.height);
                    for (unsigned channel = 0; channel < 3; ++channel) sum[channel] += weight * rgb[static_cast<std::size_t>((y * width + x) * 3 + channel)];
                }
            for (unsigned channel = 0; channel < 3; ++channel)
                thumb[(std::size_t{r} * out.width + c) * 3 + channel] = static_cast<std::uint8_t>((sum[channel] + total / 2) / total);
        }
    return thumb;
}

struct ThumbImage {
    ThumbSize size;
    std::vector<std::uint8_t> rgb;  // as AreaAverageRgb
};

// The thumbnail of picture file `file` within `longest`, coloured by `colours`.
inline ThumbImage Thumbnail(const Bytes& file, const ColourTable& colours, std::uint32_t longest) {
    const Tail tail = ReadTail(file);
    std::vector<std::uint8_t> rgb(std::size_t{tail.width} * tail.height * 3);
    for (std::size_t i = 0; i < std::size_t{tail.width} * tail.height; ++i) {
        const ColourEntry& colour = colours.entries[i < file.size() ? file[i] : 0];
        rgb[i * 3] = colour.red;
        rgb[i * 3 + 1] = colour.green;
        rgb[i * 3 + 2] = colour.blue;
    }
    ThumbImage image;
    image.size = FitThumb(tail.width, tail.height, longest);
    image.rgb = AreaAverageRgb(rgb, tail.width, tail.height, image.size);
    return image;
}

// The pictures every host's thumbnail is held to, sizes chosen so that
// the thumbnail's pixels do not divide the picture's evenly, a line, and
// pictures smaller than the size asked for (kept at their own size).
struct SameThumbnailCase {
    const char* what;
    std::uint16_t width, height;
    long rows;  // rows of pixels in the file, -1 for all
    std::uint32_t longest;
};

inline const std::vector<SameThumbnailCase>& SameThumbnailCases() {
    static const std::vector<SameThumbnailCase> cases = {
        {"320 x 200 at 96", 320, 200, -1, 96},
        {"161 x 10 at 128", 161, 10, -1, 128},
        {"1 x 1000 at 64", 1, 1000, -1, 64},
        {"1000 x 3 at 7", 1000, 3, -1, 7},
        {"97 x 61 at 256: smaller, kept", 97, 61, -1, 256},
        {"200 x 150 cut after 50 rows, at 33", 200, 150, 50, 33},
    };
    return cases;
}

inline std::string NameOf(const SameThumbnailCase& c) { return c.what; }

}  // namespace model
