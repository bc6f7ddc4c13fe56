// The thumbnailer's parts against models of their own: the thumbnail's size
// (a table at both ends of the ranges), the area averaging (against a brute
// force that repeats every pixel onto a common grid and averages blocks of
// it), and whole thumbnails of fixture files (colours from eel_model.h, the
// grey ramp where no palette is found, index 0 past a short file's end).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "area_average.h"
#include "eel_fixture.h"
#include "eel_model.h"
#include "fixture_gtest.h"
#include "thumbnail.h"
#include "thumbnail_size.h"

namespace {

using fixture::Bytes;

TEST(ThumbnailSize, FitsTheLongerSideAndKeepsTheAspect) {
    struct Case {
        std::uint32_t width, height, limit, expectedWidth, expectedHeight;
    };
    const Case cases[] = {
        {1, 1, 1, 1, 1},                  // the smallest picture and limit
        {128, 128, 128, 128, 128},        // fits exactly: unchanged
        {100, 30, 128, 100, 30},          // smaller: never enlarged
        {200, 100, 128, 128, 64},
        {100, 200, 128, 64, 128},         // portrait: the height is the longer side
        {129, 64, 128, 128, 64},          // 63.5 rounds up
        {130, 64, 128, 128, 63},          // 63.02 rounds down
        {65535, 1, 128, 128, 1},          // a line never vanishes
        {1, 65535, 128, 1, 128},
        {65535, 2, 1, 1, 1},
        {65535, 65535, 65535, 65535, 65535},
        {65535, 65534, 256, 256, 256},    // 255.996 rounds to the limit
    };
    for (const Case& c : cases) {
        const ThumbnailSize size = FitWithin(c.width, c.height, c.limit);
        EXPECT_EQ(size.width, c.expectedWidth) << c.width << " x " << c.height << " within " << c.limit;
        EXPECT_EQ(size.height, c.expectedHeight) << c.width << " x " << c.height << " within " << c.limit;
    }
}

// The model: every picture pixel repeated outWidth x outHeight times gives a
// grid width * outWidth by height * outHeight, in which each thumbnail pixel
// is a block of width x height; its average, rounded half up.
RgbImage BruteForceAverage(const std::vector<std::uint8_t>& rgb, std::uint32_t width, std::uint32_t height,
                           std::uint32_t outWidth, std::uint32_t outHeight) {
    RgbImage out;
    out.width = outWidth;
    out.height = outHeight;
    out.pixels.assign(std::size_t{outWidth} * outHeight * 3, 0);
    const std::uint64_t total = std::uint64_t{width} * height;
    for (std::uint32_t r = 0; r < outHeight; ++r)
        for (std::uint32_t c = 0; c < outWidth; ++c)
            for (unsigned channel = 0; channel < 3; ++channel) {
                std::uint64_t sum = 0;
                for (std::uint64_t gy = std::uint64_t{r} * height; gy < std::uint64_t{r + 1} * height; ++gy)
                    for (std::uint64_t gx = std::uint64_t{c} * width; gx < std::uint64_t{c + 1} * width; ++gx)
                        sum += rgb[((gy / outHeight) * width + gx / outWidth) * 3 + channel];
                out.Row(r)[c * 3 + channel] = static_cast<std::uint8_t>((sum + total / 2) / total);
            }
    return out;
}

RgbImage Averaged(const std::vector<std::uint8_t>& rgb, std::uint32_t width, std::uint32_t height,
                  std::uint32_t outWidth, std::uint32_t outHeight) {
    RgbImage out;
    AreaAverage average(width, height, out, outWidth, outHeight);
    for (std::uint32_t y = 0; y < height; ++y) average.AddRow(rgb.data() + std::size_t{y} * width * 3);
    return out;
}

TEST(AreaAverage, EqualsTheAverageOfTheAreaEachPixelCovers) {
    struct Case {
        std::uint32_t width, height, outWidth, outHeight;
    };
    const Case cases[] = {
        {7, 5, 3, 2}, {5, 7, 2, 3}, {13, 1, 4, 1}, {1, 13, 1, 4}, {9, 9, 9, 9},
        {64, 48, 5, 4}, {17, 11, 16, 10}, {31, 29, 1, 1}, {256, 3, 100, 2},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> rgb(std::size_t{c.width} * c.height * 3);
        for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<std::uint8_t>(i * 37 + i / 7);
        const RgbImage got = Averaged(rgb, c.width, c.height, c.outWidth, c.outHeight);
        const RgbImage expected = BruteForceAverage(rgb, c.width, c.height, c.outWidth, c.outHeight);
        ASSERT_EQ(got.width, c.outWidth);
        ASSERT_EQ(got.height, c.outHeight);
        EXPECT_EQ(got.pixels, expected.pixels) << c.width << " x " << c.height << " to " << c.outWidth << " x " << c.outHeight;
    }
}

// A one-pixel black and white checkerboard shrunk by a ratio that is not
// whole: averaging gives mid grey everywhere; picking pixels would give
// black and white, or stripes.
TEST(AreaAverage, AFineCheckerboardBecomesGreyWithoutStripes) {
    const std::uint32_t side = 256, outSide = 100;
    std::vector<std::uint8_t> rgb(std::size_t{side} * side * 3);
    for (std::uint32_t y = 0; y < side; ++y)
        for (std::uint32_t x = 0; x < side; ++x)
            for (unsigned channel = 0; channel < 3; ++channel)
                rgb[(std::size_t{y} * side + x) * 3 + channel] = (x + y) % 2 == 0 ? 255 : 0;
    const RgbImage got = Averaged(rgb, side, side, outSide, outSide);
    for (std::size_t i = 0; i < got.pixels.size(); ++i) {
        ASSERT_GE(got.pixels[i], 112) << "at byte " << i;
        ASSERT_LE(got.pixels[i], 143) << "at byte " << i;
    }
}

// A whole thumbnail of a file, as the model says it must be: the picture's
// indices (index 0 past the bytes the file holds), coloured by `colours`,
// averaged down to `limit`.
RgbImage ModelThumbnail(const Bytes& file, const ColourTable& colours, std::uint32_t limit) {
    const model::Tail tail = model::ReadTail(file);
    std::vector<std::uint8_t> rgb;
    for (std::size_t i = 0; i < std::size_t{tail.width} * tail.height; ++i) {
        const ColourEntry& colour = colours.entries[i < file.size() ? file[i] : 0];
        rgb.insert(rgb.end(), {colour.red, colour.green, colour.blue});
    }
    const ThumbnailSize size = FitWithin(tail.width, tail.height, limit);
    return BruteForceAverage(rgb, tail.width, tail.height, size.width, size.height);
}

TEST(MakeThumbnail, ColoursFromThePaletteFoundElseTheGreyRamp) {
    struct Case {
        const char* what;
        Bytes picture;
        const char* paletteName;  // null: no palette beside it
        std::uint32_t limit;
    };
    const Bytes palette = fixture::EelPalette(16, 16, fixture::Words(256));
    const Case cases[] = {
        {"companion palette", fixture::Picture(40, 30), "PIC.EPL", 16},
        {"companion in another case", fixture::Picture(30, 40), "pic.epl", 7},
        {"default.epl", fixture::Picture(40, 30), "default.epl", 16},
        {"no palette: grey ramp", fixture::Picture(40, 30), nullptr, 16},
        {"smaller than the limit", fixture::Picture(5, 3), "PIC.EPL", 128},
        {"short file: index 0 after its end", fixture::Picture(40, 30, 12), nullptr, 13},
        {"one pixel", fixture::Picture(1, 1), "PIC.EPL", 1},
    };
    for (const Case& c : cases) {
        fixture::TempFolder folder;
        fixture::WriteFile(folder / "PIC.ECG", c.picture);
        if (c.paletteName != nullptr) fixture::WriteFile(folder / c.paletteName, palette);
        const ColourTable colours = c.paletteName != nullptr ? *model::PaletteOf(palette) : model::GreyRamp();

        const Thumbnail got = MakeThumbnail((folder / "PIC.ECG").c_str(), c.limit);
        ASSERT_TRUE(got.made) << c.what << ": " << got.problem;
        const RgbImage expected = ModelThumbnail(c.picture, colours, c.limit);
        EXPECT_EQ(got.image.width, expected.width) << c.what;
        EXPECT_EQ(got.image.height, expected.height) << c.what;
        EXPECT_EQ(got.image.pixels, expected.pixels) << c.what;
        EXPECT_EQ(got.palette == PaletteOrigin::None, c.paletteName == nullptr) << c.what;
    }
}

// A tail alone that claims the largest size: the rows it does not hold are
// index 0, so the thumbnail is index 0's colour throughout (the tail's own
// 32 bytes are 32 of the 262144 pixels each thumbnail pixel averages).
TEST(MakeThumbnail, ATailAloneOfTheLargestSizeGivesIndexZerosColour) {
    fixture::TempFolder folder;
    fixture::WriteFile(folder / "PIC.ECG", fixture::TailBytes({65535, 65535, "EEL ", ".ECG"}));
    const Bytes palette = fixture::EelPalette(16, 16, fixture::Words(256));
    fixture::WriteFile(folder / "PIC.EPL", palette);
    const ColourEntry zero = model::PaletteOf(palette)->entries[0];

    const Thumbnail got = MakeThumbnail((folder / "PIC.ECG").c_str(), 128);
    ASSERT_TRUE(got.made) << got.problem;
    ASSERT_EQ(got.image.width, 128u);
    ASSERT_EQ(got.image.height, 128u);
    for (std::size_t i = 0; i < got.image.pixels.size(); i += 3) {
        ASSERT_EQ(got.image.pixels[i], zero.red) << "pixel " << i / 3;
        ASSERT_EQ(got.image.pixels[i + 1], zero.green) << "pixel " << i / 3;
        ASSERT_EQ(got.image.pixels[i + 2], zero.blue) << "pixel " << i / 3;
    }
}

TEST(MakeThumbnail, RefusesWhatIsNoPictureAndSaysWhy) {
    struct Case {
        const char* what;
        Bytes file;  // empty: no file at all
        const char* problem;
    };
    const Case cases[] = {
        {"no such file", {}, "cannot read: No such file or directory"},
        {"junk", Bytes(100, 0x41), "is not an ECG picture"},
        {"a palette", fixture::EelPalette(16, 16, fixture::Words(256)), "is not an ECG picture"},
        {"0 wide", fixture::TailBytes({0, 30, "EEL ", ".ECG"}), "no pixels"},
        {"0 tall", fixture::TailBytes({40, 0, "EEL ", ".ECG"}), "no pixels"},
    };
    for (const Case& c : cases) {
        fixture::TempFolder folder;
        if (!c.file.empty()) fixture::WriteFile(folder / "PIC.ECG", c.file);
        const Thumbnail got = MakeThumbnail((folder / "PIC.ECG").c_str(), 128);
        EXPECT_FALSE(got.made) << c.what;
        EXPECT_NE(got.problem.find(c.problem), std::string::npos) << c.what << ": " << got.problem;
    }
}

}  // namespace
