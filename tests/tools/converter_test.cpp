// The converter's own parts: which palette it names against the colours the
// decode really used, pixel-aspect stretching, output names and the command
// line. Pictures come from the shared fixture recipes.
#include <gtest/gtest.h>

#include <cstring>

#include "convert.h"
#include "eel/palette.h"
#include "eel_fixture.h"
#include "options.h"
#include "picture_decode.h"
#include "pixel_shape.h"

namespace {

using fixture::Bytes;

TEST(PaletteSource, NamesTheFileWhoseColoursTheDecodeUsed) {
    const Bytes eel = fixture::EelPalette(16, 16, fixture::Words(256));
    const Bytes raw = fixture::ColourWords(fixture::Words(256, 50));
    struct Case {
        const char* name;
        Bytes companion;     // CAT.EPL, when not empty
        Bytes defaultFile;   // default.epl, when not empty
        const char* expected;  // file name, or "" for none
    } cases[] = {
        {"companion EEL palette", eel, raw, "CAT.EPL"},
        {"companion raw dump", raw, eel, "CAT.EPL"},
        {"companion is a picture", fixture::Picture(3, 3), raw, "default.epl"},
        {"only default", {}, eel, "default.epl"},
        {"default is a picture too", fixture::Picture(3, 3), fixture::Picture(2, 2), ""},
        {"nothing", {}, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fixture::TempFolder folder;
        const std::string picture = folder / "CAT.ECG";
        fixture::WriteFile(picture, fixture::Picture(4, 2));
        if (!c.companion.empty()) fixture::WriteFile(folder / "CAT.EPL", c.companion);
        if (!c.defaultFile.empty()) fixture::WriteFile(folder / "default.epl", c.defaultFile);

        const DecodedPicture decoded = DecodePicture(picture);
        ASSERT_EQ(decoded.report.status, DecodeStatus::Decoded);
        const std::string source = decoded.report.palette.name;
        EXPECT_EQ(source, *c.expected ? folder / c.expected : std::string());
        EXPECT_EQ(decoded.report.palette.origin == PaletteOrigin::None, source.empty());
        ColourTable expected{};
        if (!source.empty()) {
            ASSERT_EQ(LoadPalette(source.c_str(), expected), PaletteLoaded);
        }
        EXPECT_EQ(0, std::memcmp(&decoded.image.colours, &expected, sizeof expected));
    }
}

TEST(DecodePicture, RowsTopDownAndOutcomesInWords) {
    fixture::TempFolder folder;
    fixture::WriteFile(folder / "P.ECG", fixture::Picture(5, 3));
    const DecodedPicture decoded = DecodePicture(folder / "P.ECG");
    ASSERT_EQ(decoded.report.status, DecodeStatus::Decoded);
    ASSERT_EQ(decoded.image.pixels.size(), 15u);
    for (std::uint32_t y = 0; y < 3; ++y)
        for (std::uint32_t x = 0; x < 5; ++x) EXPECT_EQ(decoded.image.Row(y)[x], fixture::PixelAt(x, y));

    fixture::WriteFile(folder / "TEXT.ECG", Bytes(100, 'a'));
    fixture::WriteFile(folder / "HUGE.ECG", fixture::TailBytes({65535, 65535}));
    fixture::WriteFile(folder / "BIG.ECG", fixture::TailBytes({40000, 40000}));  // fits 32 bits, not the cap
    EXPECT_EQ(DecodePicture(folder / "TEXT.ECG").report.status, DecodeStatus::NotEcg);
    EXPECT_EQ(DecodePicture(folder / "missing.ECG").report.status, DecodeStatus::CannotOpen);
    EXPECT_EQ(DecodePicture(folder.path()).report.status, DecodeStatus::CannotOpen);
    for (const char* name : {"HUGE.ECG", "BIG.ECG"}) {
        const DecodedPicture big = DecodePicture(folder / name);
        EXPECT_EQ(big.report.status, DecodeStatus::TooLarge) << name;
        EXPECT_GE(big.report.width, 40000u) << name;
    }
}

TEST(PixelAspect, ParsesOnlyTermsFromOneToSixteen) {
    const struct {
        const char* text;
        bool ok;
        unsigned across, down;
    } cases[] = {{"4:3", true, 4, 3}, {"1:2", true, 1, 2}, {"16:9", true, 16, 9}, {"0:3", false, 0, 0},
                 {"17:1", false, 0, 0}, {"4:", false, 0, 0}, {":3", false, 0, 0}, {"4x3", false, 0, 0},
                 {"4:3:1", false, 0, 0}, {"-4:3", false, 0, 0}, {"04:3", true, 4, 3}, {"", false, 0, 0}};
    for (const auto& c : cases) {
        PixelAspect aspect{7, 7};
        EXPECT_EQ(ParsePixelAspect(c.text, aspect), c.ok) << c.text;
        // A refused text leaves the aspect as it was.
        const unsigned expected = c.ok ? c.across * 100 + c.down : 707u;
        EXPECT_EQ(aspect.across * 100 + aspect.down, expected) << c.text;
    }
}

TEST(PixelAspect, StretchesTheLongerSideByWholePixels) {
    const struct {
        std::uint32_t width, height;
        unsigned across, down;
        std::uint64_t outWidth, outHeight;
    } sizes[] = {{512, 512, 4, 3, 683, 512}, {256, 256, 1, 2, 256, 512}, {3, 5, 3, 3, 3, 5},
                 {65535, 65535, 8, 1, 524280, 65535}, {768, 512, 8, 9, 768, 576}};
    for (const auto& s : sizes) {
        const OutputSize out = CorrectedSize(s.width, s.height, {s.across, s.down});
        EXPECT_EQ(out.width, s.outWidth) << s.width << "x" << s.height;
        EXPECT_EQ(out.height, s.outHeight) << s.width << "x" << s.height;
    }

    // Each output pixel takes the source pixel under its centre.
    IndexedImage image;
    image.width = 3;
    image.height = 2;
    image.pixels = {1, 2, 3, 4, 5, 6};
    image.colours.entries[5].red = 99;
    const IndexedImage wide = CorrectAspect(image, {4, 3});
    EXPECT_EQ(wide.pixels, (std::vector<std::uint8_t>{1, 2, 2, 3, 4, 5, 5, 6}));
    const IndexedImage tall = CorrectAspect(image, {1, 2});
    EXPECT_EQ(tall.pixels, (std::vector<std::uint8_t>{1, 2, 3, 1, 2, 3, 4, 5, 6, 4, 5, 6}));
    EXPECT_EQ(tall.colours.entries[5].red, 99);
}

TEST(OutputPath, ReplacesTheExtensionBesideTheInputOrInTheFolder) {
    const struct {
        const char* input;
        const char* folder;
        OutputFormat format;
        const char* expected;
    } cases[] = {{"pics/CAT.ECG", "", OutputFormat::Png, "pics/CAT.png"},
                 {"CAT.ECG", "", OutputFormat::Bmp, "CAT.bmp"},
                 {"pics/CAT.TAR.ECG", "out", OutputFormat::Png, "out/CAT.TAR.png"},
                 {"my.dir/CAT", "", OutputFormat::Png, "my.dir/CAT.png"},
                 {"/a/.ecg", "", OutputFormat::Png, "/a/.ecg.png"}};
    for (const auto& c : cases) {
        Options options;
        options.outputFolder = c.folder;
        options.format = c.format;
        EXPECT_EQ(OutputPathFor(c.input, options), c.expected) << c.input;
    }
}

TEST(CommandLine, ReadsOptionsAndNamesWhatIsWrong) {
    const struct {
        std::vector<const char*> args;
        const char* error;  // "" when the line is fine
    } cases[] = {
        {{"a.ecg", "b.ecg"}, ""},
        {{"-o", "out", "-f", "bmp", "-p", "x.epl", "-a", "4:3", "-i", "a.ecg"}, ""},
        {{"--", "-a.ecg"}, ""},
        {{"--help"}, ""},
        {{}, "no input files"},
        {{"-x", "a.ecg"}, "unknown option '-x'"},
        {{"a.ecg", "-o"}, "missing value for -o"},
        {{"-f", "gif", "a.ecg"}, "unknown format 'gif' (png or bmp)"},
        {{"-a", "0:1", "a.ecg"}, "bad pixel aspect '0:1' (X:Y, 1 to 16 each)"},
        {{"-p", "", "a.ecg"}, "empty value for -p"},
    };
    for (const auto& c : cases) {
        std::vector<const char*> argv = {"ecgconv"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        Options options;
        EXPECT_EQ(ParseOptions(static_cast<int>(argv.size()), argv.data(), options), c.error)
            << (c.args.empty() ? "(none)" : c.args[0]);
    }

    const char* argv[] = {"ecgconv", "-o", "out", "--format", "bmp", "--palette", "x.epl",
                          "--pixel-aspect", "8:9", "--info", "--", "-a.ecg", "b.ecg"};
    Options options;
    ASSERT_EQ(ParseOptions(13, argv, options), "");
    EXPECT_EQ(options.outputFolder, "out");
    EXPECT_EQ(options.format, OutputFormat::Bmp);
    EXPECT_EQ(options.palettePath, "x.epl");
    EXPECT_TRUE(options.correctAspect);
    EXPECT_EQ(options.aspect.across * 10 + options.aspect.down, 89u);
    EXPECT_TRUE(options.infoOnly);
    EXPECT_EQ(options.inputs, (std::vector<std::string>{"-a.ecg", "b.ecg"}));
}

}  // namespace
