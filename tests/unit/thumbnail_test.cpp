// The thumbnail module against the tests' own model (thumbnail_model.h):
// its size at both ends of the ranges, its pixels in every channel order
// and any row layout, from memory and from a file, a tail that claims the
// largest size, and what it refuses.
#include "thumbnail/thumbnail.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "decode/file_source.h"
#include "decode/memory_source.h"
#include "fixture_gtest.h"
#include "thumbnail_model.h"

namespace {

using fixture::Bytes;

constexpr std::uint8_t kUntouched = 0xA5;

TEST(ThumbnailFit, FitsTheLongerSideKeepsTheAspectAndNeverGrows) {
    struct Case {
        std::uint32_t width, height, longest, expectedWidth, expectedHeight;
    };
    const Case cases[] = {
        {1, 1, 1, 1, 1},              {128, 128, 128, 128, 128},  {100, 30, 128, 100, 30},
        {200, 100, 128, 128, 64},     {100, 200, 128, 64, 128},   {129, 64, 128, 128, 64},  // 63.5 rounds up
        {130, 64, 128, 128, 63},      {40, 30, 39, 39, 29},       {40, 30, 21, 21, 16},
        {1000, 3, 10, 10, 1},         {65535, 1, 128, 128, 1},    {1, 65535, 128, 1, 128},  // a line never vanishes
        {65535, 2, 1, 1, 1},          {65535, 65534, 256, 256, 256},  // 255.996 rounds to the limit
        {65535, 65535, 65535, 65535, 65535}, {320, 200, 96, 96, 60}, {161, 10, 128, 128, 8},
        {1, 1000, 64, 1, 64},         {0, 30, 128, 0, 0},         {40, 0, 128, 0, 0},
        {40, 30, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const ThumbnailSize size = FitThumbnail(c.width, c.height, c.longest);
        EXPECT_EQ(size.width, c.expectedWidth) << c.width << " x " << c.height << " within " << c.longest;
        EXPECT_EQ(size.height, c.expectedHeight) << c.width << " x " << c.height << " within " << c.longest;
        const model::ThumbSize modelled = model::FitThumb(c.width, c.height, c.longest);
        EXPECT_EQ(modelled.width, c.expectedWidth) << "the model, " << c.width << " x " << c.height;
        EXPECT_EQ(modelled.height, c.expectedHeight) << "the model, " << c.width << " x " << c.height;
    }
}

// A thumbnail laid out in memory filled with kUntouched: `padding` bytes
// after each row, bottom-up or top-down.
struct LaidThumbnail {
    ThumbnailStatus status = ThumbnailStatus::NoSize;
    ThumbnailSize size;
    ThumbnailPixels pixels = ThumbnailPixels::Rgb;
    std::size_t stride = 0;
    bool bottomUp = false;
    Bytes memory;
};

LaidThumbnail ThumbnailOf(PictureSource& source, const ColourTable& fallback, std::uint32_t longest,
                          ThumbnailPixels pixels, std::size_t padding, bool bottomUp) {
    LaidThumbnail laid;
    EcgPicture picture = ReadEcgPicture(source, nullptr, fallback);
    laid.size = FitThumbnail(picture.width, picture.height, longest);
    laid.pixels = pixels;
    laid.bottomUp = bottomUp;
    laid.stride = laid.size.width * BytesPerPixel(pixels) + padding;
    laid.memory.assign(laid.stride * laid.size.height + 1, kUntouched);
    ThumbnailLayout layout = PackedThumbnail(laid.memory.data(), laid.size, pixels);
    layout.step = static_cast<std::ptrdiff_t>(laid.stride);
    if (bottomUp && laid.size.height > 0) {
        layout.top = laid.memory.data() + (laid.size.height - 1) * laid.stride;
        layout.step = -layout.step;
    }
    laid.status = ReadThumbnail(source, picture, layout);
    return laid;
}

// The first way `laid` differs from the model's thumbnail; "" when it does not.
std::string Difference(const LaidThumbnail& laid, const model::ThumbImage& expected) {
    if (laid.status != ThumbnailStatus::Made) return "not made";
    if (laid.size.width != expected.size.width || laid.size.height != expected.size.height) {
        return "size " + std::to_string(laid.size.width) + " x " + std::to_string(laid.size.height);
    }
    const std::size_t bytes = BytesPerPixel(laid.pixels);
    for (std::uint32_t y = 0; y < laid.size.height; ++y) {
        const std::uint8_t* row = laid.memory.data() + (laid.bottomUp ? laid.size.height - 1 - y : y) * laid.stride;
        for (std::size_t i = 0; i < laid.stride; ++i) {
            std::uint8_t want = kUntouched;
            if (i < laid.size.width * bytes) {
                const std::uint8_t* rgb = &expected.rgb[(std::size_t{y} * laid.size.width + i / bytes) * 3];
                const std::size_t channel = i % bytes;
                if (laid.pixels == ThumbnailPixels::Rgb) want = rgb[channel];
                if (laid.pixels == ThumbnailPixels::Rgba) want = channel == 3 ? 255 : rgb[channel];
                if (laid.pixels == ThumbnailPixels::Bgra) want = channel == 3 ? 255 : rgb[2 - channel];
            }
            if (row[i] != want) {
                return "row " + std::to_string(y) + " byte " + std::to_string(i) + ": " + std::to_string(row[i]) +
                       ", expected " + std::to_string(want);
            }
        }
    }
    if (laid.memory.back() != kUntouched) return "the byte past the rows was written";
    return "";
}

TEST(Thumbnail, GivesTheModelsPixelsInEveryOrderAndLayout) {
    const ColourTable colours = model::TableOfWords(fixture::Words(256, 5));
    std::vector<model::SameThumbnailCase> cases = model::SameThumbnailCases();
    cases.push_back({"7 x 5 at 3", 7, 5, -1, 3});
    cases.push_back({"5 x 7 at 3", 5, 7, -1, 3});
    cases.push_back({"64 x 48 at 5", 64, 48, -1, 5});
    cases.push_back({"31 x 29 at 1", 31, 29, -1, 1});
    cases.push_back({"1 x 1 at 1", 1, 1, -1, 1});
    cases.push_back({"40 x 30 with no rows, at 16", 40, 30, 0, 16});
    const struct {
        ThumbnailPixels pixels;
        std::size_t padding;
        bool bottomUp;
    } layouts[] = {{ThumbnailPixels::Rgb, 0, false}, {ThumbnailPixels::Bgra, 0, true}, {ThumbnailPixels::Rgba, 5, false},
                   {ThumbnailPixels::Rgb, 3, true}};
    for (const model::SameThumbnailCase& c : cases) {
        const Bytes file = fixture::Picture(c.width, c.height, c.rows);
        const model::ThumbImage expected = model::Thumbnail(file, colours, c.longest);
        for (const auto& l : layouts) {
            SCOPED_TRACE(std::string(c.what) + ", channel order " + std::to_string(static_cast<int>(l.pixels)) +
                         (l.bottomUp ? ", bottom-up" : ""));
            MemorySource memory(file.data(), file.size());
            EXPECT_EQ(Difference(ThumbnailOf(memory, colours, c.longest, l.pixels, l.padding, l.bottomUp), expected), "");
        }
    }
}

// A picture already in memory (the converter's) gives the same pixels.
TEST(Thumbnail, IndicesInMemoryGiveTheSamePixels) {
    const ColourTable colours = model::TableOfWords(fixture::Words(256, 5));
    for (const model::SameThumbnailCase& c : model::SameThumbnailCases()) {
        SCOPED_TRACE(c.what);
        const Bytes file = fixture::Picture(c.width, c.height, c.rows);
        Bytes indices(std::size_t{c.width} * c.height, 0);
        std::copy(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(std::min(file.size(), indices.size())),
                  indices.begin());
        const model::ThumbImage expected = model::Thumbnail(file, colours, c.longest);
        LaidThumbnail laid;
        laid.size = FitThumbnail(c.width, c.height, c.longest);
        laid.stride = laid.size.width * 3;
        laid.memory.assign(laid.stride * laid.size.height + 1, kUntouched);
        laid.status = AverageIndices(indices.data(), c.width, c.height, colours,
                                     PackedThumbnail(laid.memory.data(), laid.size, ThumbnailPixels::Rgb));
        EXPECT_EQ(Difference(laid, expected), "");
    }
}

// A one-pixel black and white checkerboard shrunk by a ratio that is not
// whole: averaging gives mid grey everywhere; picking pixels would give
// black and white, or stripes.
TEST(Thumbnail, AFineCheckerboardBecomesGreyWithoutStripes) {
    const std::uint16_t side = 256;
    Bytes file;
    for (std::uint32_t y = 0; y < side; ++y)
        for (std::uint32_t x = 0; x < side; ++x) file.push_back((x + y) % 2 == 0 ? 255 : 0);
    file = fixture::Concat(file, fixture::TailBytes({side, side, "EEL ", ".ECG"}));
    MemorySource memory(file.data(), file.size());
    const LaidThumbnail got = ThumbnailOf(memory, GreyRampTable(), 100, ThumbnailPixels::Rgb, 0, false);
    ASSERT_EQ(got.status, ThumbnailStatus::Made);
    for (std::size_t i = 0; i + 1 < got.memory.size(); ++i) {
        ASSERT_GE(got.memory[i], 112) << "at byte " << i;
        ASSERT_LE(got.memory[i], 143) << "at byte " << i;
    }
}

// A tail alone that claims the largest size: the rows it does not hold
// are index 0, so the thumbnail is index 0's colour throughout (the tail's
// own 32 bytes are 32 of the 262144 pixels each thumbnail pixel averages),
// and it is made without a pass over 4 G pixels.
TEST(Thumbnail, ATailAloneOfTheLargestSizeGivesIndexZerosColour) {
    const Bytes file = fixture::TailBytes({65535, 65535, "EEL ", ".ECG"});
    const ColourTable colours = model::TableOfWords(fixture::Words(256, 9));
    MemorySource memory(file.data(), file.size());
    const LaidThumbnail got = ThumbnailOf(memory, colours, 128, ThumbnailPixels::Rgb, 0, false);
    ASSERT_EQ(got.status, ThumbnailStatus::Made);
    ASSERT_EQ(got.size.width, 128u);
    ASSERT_EQ(got.size.height, 128u);
    const ColourEntry zero = colours.entries[0];
    for (std::size_t i = 0; i + 1 < got.memory.size(); i += 3) {
        ASSERT_EQ(got.memory[i], zero.red) << "pixel " << i / 3;
        ASSERT_EQ(got.memory[i + 1], zero.green) << "pixel " << i / 3;
        ASSERT_EQ(got.memory[i + 2], zero.blue) << "pixel " << i / 3;
    }
}

TEST(Thumbnail, RefusesWhatHasNoPixelsOrIsGoneLeavingTheMemoryUntouched) {
    // A caller may lay out a size of its own rather than FitThumbnail's
    // (which gives 0 x 0 for a picture without pixels): {0, 0} here is
    // FitThumbnail's.
    const ThumbnailSize fitted{0, 0};
    const struct {
        const char* what;
        Bytes file;
        std::uint32_t longest;
        ThumbnailSize own;
    } cases[] = {
        {"0 wide", fixture::TailBytes({0, 30, "EEL ", ".ECG"}), 16, fitted},
        {"0 tall", fixture::TailBytes({40, 0, "EEL ", ".ECG"}), 16, fitted},
        {"0 wide, the caller's own 4 x 4", fixture::TailBytes({0, 30, "EEL ", ".ECG"}), 16, {4, 4}},
        {"0 tall, the caller's own 4 x 4", fixture::TailBytes({40, 0, "EEL ", ".ECG"}), 16, {4, 4}},
        {"0 x 0, the caller's own 1 x 1", fixture::TailBytes({0, 0, "EEL ", ".ECG"}), 16, {1, 1}},
        {"a size of 0", fixture::Picture(40, 30), 0, fitted},
        {"the caller's own 0 wide", fixture::Picture(40, 30), 16, {0, 4}},
        {"the caller's own 0 tall", fixture::Picture(40, 30), 16, {4, 0}},
        {"no picture", Bytes(100, 0x41), 16, fitted},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MemorySource memory(c.file.data(), c.file.size());
        EcgPicture picture = ReadEcgPicture(memory, nullptr, GreyRampTable());
        const ThumbnailSize size = c.own.width == 0 && c.own.height == 0
                                       ? FitThumbnail(picture.width, picture.height, c.longest)
                                       : c.own;
        Bytes out(64, kUntouched);
        EXPECT_EQ(ReadThumbnail(memory, picture, PackedThumbnail(out.data(), size, ThumbnailPixels::Rgb)),
                  ThumbnailStatus::NoSize);
        EXPECT_EQ(out, Bytes(64, kUntouched));
        // The same picture already in memory (the converter's way).
        const Bytes indices(std::size_t{picture.width} * picture.height, 7);
        EXPECT_EQ(AverageIndices(indices.data(), picture.width, picture.height, picture.colours,
                                 PackedThumbnail(out.data(), size, ThumbnailPixels::Rgb)),
                  ThumbnailStatus::NoSize);
        EXPECT_EQ(out, Bytes(64, kUntouched));
    }

    fixture::TempFolder folder;
    const std::string path = folder / "GONE.ECG";
    fixture::WriteFile(path, fixture::Picture(8, 8));
    NamedFileSource file(path.c_str());
    EcgPicture picture = ReadEcgPicture(file, nullptr, GreyRampTable());
    ASSERT_EQ(picture.status, EcgStatus::Decoded);
    std::remove(path.c_str());
    Bytes out(64 * 3, kUntouched);
    EXPECT_EQ(ReadThumbnail(file, picture, PackedThumbnail(out.data(), {8, 8}, ThumbnailPixels::Rgb)),
              ThumbnailStatus::PictureGone);
    EXPECT_EQ(picture.systemError, ENOENT);
    EXPECT_EQ(out, Bytes(64 * 3, kUntouched));
}

}  // namespace
