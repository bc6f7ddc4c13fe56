// The thumbnailer against the tests' model of a thumbnail
// (thumbnail_model.h; the module's own parts are tested in tests/unit):
// ecgthumb's PNG of the pictures every host is held to, and whole
// thumbnails of fixture files (colours from eel_model.h, the grey ramp
// where no palette is found, index 0 past a short file's end).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <png.h>

#include "eel_fixture.h"
#include "eel_model.h"
#include "fixture_gtest.h"
#include "thumbnail.h"
#include "thumbnail_model.h"

namespace {

using fixture::Bytes;

// A whole thumbnail of a file, as the model says it must be.
RgbImage ModelThumbnail(const Bytes& file, const ColourTable& colours, std::uint32_t limit) {
    const model::ThumbImage thumb = model::Thumbnail(file, colours, limit);
    RgbImage image;
    image.width = thumb.size.width;
    image.height = thumb.size.height;
    image.pixels = thumb.rgb;
    return image;
}

// The PNG ecgthumb wrote, as 8-bit RGB, read back by libpng.
RgbImage ReadPng(const std::string& path) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    RgbImage image;
    if (!png_image_begin_read_from_file(&png, path.c_str())) return image;
    png.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(png));
    if (png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr)) {
        image.width = png.width;
        image.height = png.height;
        image.pixels = std::move(pixels);
    }
    png_image_free(&png);
    return image;
}

// The program the file managers run, on the pictures every host's
// thumbnail is held to: its PNG has the model's pixels, as the Explorer
// handler's bitmap and the page's canvas do.
TEST(SameThumbnail, EcgthumbWritesTheModelsPixels) {
    const Bytes palette = fixture::EelPalette(16, 16, fixture::Words(256, 3));
    const ColourTable colours = *model::PaletteOf(palette);
    for (const model::SameThumbnailCase& c : model::SameThumbnailCases()) {
        SCOPED_TRACE(c.what);
        fixture::TempFolder folder;
        const Bytes picture = fixture::Picture(c.width, c.height, c.rows);
        fixture::WriteFile(folder / "PIC.ECG", picture);
        fixture::WriteFile(folder / "PIC.EPL", palette);
        const std::string command = std::string("'" ECGTHUMB "' '") + (folder / "PIC.ECG") + "' '" +
                                    (folder / "out.png") + "' " + std::to_string(c.longest);
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        const RgbImage got = ReadPng(folder / "out.png");
        const RgbImage expected = ModelThumbnail(picture, colours, c.longest);
        EXPECT_EQ(got.width, expected.width);
        EXPECT_EQ(got.height, expected.height);
        EXPECT_TRUE(got.pixels == expected.pixels);
    }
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
