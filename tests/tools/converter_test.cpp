// The converter's own parts: which palette it names against the colours the
// decode really used, how short data is counted, pixel-aspect stretching and
// scaling, output names, and the command line. Pictures come from
// the shared fixture recipes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>

#include "eel/palette.h"
#include "eel_fixture.h"
#include "entry_names.h"
#include "input_list.h"
#include "options.h"
#include "picture_decode.h"
#include "pixel_shape.h"

namespace {

using fixture::Bytes;

// The companion named after the picture is tried before default.epl, and a file that holds a
// picture instead of a palette is passed over. Each case checks the reported name and then the
// colours themselves, because a right name with another file's colours would mislead the user.
TEST(PaletteSource, NamesTheFileWhoseColoursTheDecodeUsed) {
    // The two palettes come from different Words() calls and differ in format, so colours loaded
    // from the wrong file show up in the memcmp below.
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
        // A new folder for each case keeps the palettes of an earlier case from being found.
        fixture::TempFolder folder;
        const std::string picture = folder / "CAT.ECG";
        fixture::WriteFile(picture, fixture::Picture(4, 2));
        if (!c.companion.empty()) fixture::WriteFile(folder / "CAT.EPL", c.companion);
        if (!c.defaultFile.empty()) fixture::WriteFile(folder / "default.epl", c.defaultFile);

        const DecodedPicture decoded = DecodePicture(picture);
        ASSERT_EQ(decoded.status, PictureStatus::Decoded);
        const std::string source = decoded.picture.palette.name;
        // An empty `expected` must give an empty name, not the bare folder path that joining would
        // produce.
        EXPECT_EQ(source, *c.expected ? folder / c.expected : std::string());
        EXPECT_EQ(decoded.picture.palette.origin == PaletteOrigin::None, source.empty());
        // With no palette source this stays value-initialised, and the decode must then deliver
        // that same table.
        ColourTable expected{};
        if (!source.empty()) {
            ASSERT_EQ(LoadPalette(source.c_str(), expected), PaletteLoaded);
        }
        EXPECT_EQ(0, std::memcmp(&decoded.image.colours, &expected, sizeof expected));
    }
}

// Row(0) must be the top row, and 5 x 3 must give exactly 15 bytes, so rows are stored without
// padding. The second half checks that each kind of failure has a status of its own.
TEST(DecodePicture, RowsTopDownAndOutcomesInWords) {
    fixture::TempFolder folder;
    fixture::WriteFile(folder / "P.ECG", fixture::Picture(5, 3));
    const DecodedPicture decoded = DecodePicture(folder / "P.ECG");
    ASSERT_EQ(decoded.status, PictureStatus::Decoded);
    ASSERT_EQ(decoded.image.pixels.size(), 15u);
    for (std::uint32_t y = 0; y < 3; ++y)
        for (std::uint32_t x = 0; x < 5; ++x) EXPECT_EQ(decoded.image.Row(y)[x], fixture::PixelAt(x, y));

    fixture::WriteFile(folder / "TEXT.ECG", Bytes(100, 'a'));
    // 65535 x 65535 is 4294836225, past a signed 32-bit integer, while 40000 x 40000 is 1600000000
    // and fits one. Both must be refused, so the limit cannot rest on overflow alone.
    fixture::WriteFile(folder / "HUGE.ECG", fixture::TailBytes({65535, 65535}));
    fixture::WriteFile(folder / "BIG.ECG", fixture::TailBytes({40000, 40000}));  // fits 32 bits, not the cap
    EXPECT_EQ(DecodePicture(folder / "TEXT.ECG").status, PictureStatus::NotEcg);
    EXPECT_EQ(DecodePicture(folder / "missing.ECG").status, PictureStatus::CannotOpen);
    // A folder counts as something that cannot be opened, not as a file of the wrong kind.
    EXPECT_EQ(DecodePicture(folder.path()).status, PictureStatus::CannotOpen);
    for (const char* name : {"HUGE.ECG", "BIG.ECG"}) {
        const DecodedPicture big = DecodePicture(folder / name);
        EXPECT_EQ(big.status, PictureStatus::TooLarge) << name;
        // The refused picture still carries its dimensions, so a message can state them.
        EXPECT_GE(big.picture.width, 40000u) << name;
    }
}

// The last 32 bytes of a file are its tail, not pixel data. For 7 x 10 in 46 bytes there are 14
// data bytes, so 56 of 70 are missing; the 32 tail bytes are used as pixels and the last 24 become
// index 0. In each row `missing` is the sum of `fromTail` and `zero`.
TEST(ShortData, CountsTheBytesMissingAndWhatFillsTheirPlace) {
    // fileSize - 32 data bytes against width x height; bytesRead as the
    // decode reports it: min(fileSize, width x height).
    const struct {
        std::uint16_t width, height;
        std::uint64_t fileSize;
        std::uint64_t missing, fromTail, zero;
    } cases[] = {
        {7, 4, 28 + 32, 0, 0, 0},       // exactly enough
        {7, 4, 28 + 33, 0, 0, 0},       // more than enough
        {7, 4, 27 + 32, 1, 1, 0},       // one byte short: the tail's first byte is the last pixel
        {7, 4, 14 + 32, 14, 14, 0},     // half the rows: all filled from the tail
        {7, 4, 32, 28, 28, 0},          // a bare tail, more than the pixels need
        {7, 10, 14 + 32, 56, 32, 24},   // the tail, then index 0
        {7, 10, 32, 70, 32, 38},        // a bare tail: all of it as pixels, then index 0
        {65535, 65535, 32, 4294836225ull, 32, 4294836193ull},
    };
    for (const auto& c : cases) {
        EcgPicture report;
        report.width = c.width;
        report.height = c.height;
        // The width is widened first because two 16-bit values multiply as int, and 65535 x 65535
        // would overflow it. The minimum shows why the file size is needed as well: 7 x 4 in 59
        // bytes reads a full 28, yet one of those bytes belongs to the tail.
        report.bytesRead = std::min<std::uint64_t>(c.fileSize, std::uint64_t{c.width} * c.height);
        const Shortfall shortfall = ShortfallOf(report, c.fileSize);
        EXPECT_EQ(shortfall.missing, c.missing) << c.width << "x" << c.height << " in " << c.fileSize;
        EXPECT_EQ(shortfall.fromTail, c.fromTail) << c.width << "x" << c.height << " in " << c.fileSize;
        EXPECT_EQ(shortfall.zero, c.zero) << c.width << "x" << c.height << " in " << c.fileSize;
    }
    // When the rows got less than width x height, that is the size the
    // decode saw, whatever size was taken before.
    EcgPicture report;
    // 46 bytes read for 70 pixels means the file ended at 46, leaving 14 data bytes and 56
    // missing. Trusting the 5000 passed in would report nothing missing.
    report.width = 7;
    report.height = 10;
    report.bytesRead = 46;
    EXPECT_EQ(ShortfallOf(report, 5000).missing, 56u);
}

// A 3 x 2 picture of indices 1 to 6 whose colour 5 is marked.
IndexedImage SixPixels() {
    IndexedImage image;
    image.width = 3;
    image.height = 2;
    // Top row 1 2 3, bottom row 4 5 6. All values differ, so a misplaced pixel can be traced to
    // its source.
    image.pixels = {1, 2, 3, 4, 5, 6};
    // The mark lets the scaling and aspect tests see that the colour table is carried along with
    // the pixels.
    image.colours.entries[5].red = 99;
    return image;
}

// Both parsers run over the same rows, so aspect and scale must keep to one grammar: two decimal
// terms from 1 to 16 around a single colon. A leading zero is accepted, but a sign, a space or
// trailing text is not.
TEST(PixelShape, ParsesOnlyTermsFromOneToSixteen) {
    const struct {
        const char* text;
        bool ok;
        unsigned across, down;
    } cases[] = {{"4:3", true, 4, 3}, {"1:2", true, 1, 2}, {"16:9", true, 16, 9}, {"0:3", false, 0, 0},
                 {"17:1", false, 0, 0}, {"4:", false, 0, 0}, {":3", false, 0, 0}, {"4x3", false, 0, 0},
                 {"4:3:1", false, 0, 0}, {"-4:3", false, 0, 0}, {"04:3", true, 4, 3}, {"", false, 0, 0},
                 {"16:16", true, 16, 16}, {"1:1", true, 1, 1}, {"1:17", false, 0, 0}, {"4 :3", false, 0, 0}};
    for (const auto& c : cases) {
        // A refused text leaves the aspect or scale as it was.
        const unsigned expected = c.ok ? c.across * 100 + c.down : 707u;
        // No accepted row yields 7:7, so 707 can only mean the value was left untouched. Terms
        // stay below 100, which makes across * 100 + down unique: 4:3 becomes 403.
        PixelAspect aspect{7, 7};
        EXPECT_EQ(ParsePixelAspect(c.text, aspect), c.ok) << c.text;
        EXPECT_EQ(aspect.across * 100 + aspect.down, expected) << c.text;
        PixelScale scale{7, 7};
        EXPECT_EQ(ParsePixelScale(c.text, scale), c.ok) << c.text;
        EXPECT_EQ(scale.across * 100 + scale.down, expected) << c.text;
    }
}

// Scaling multiplies each side by its own whole factor: 512 x 512 at 4:3 gives 2048 x 1536. Unlike
// the aspect correction, both sides may grow and no rounding is involved.
TEST(PixelScale, RepeatsEachPixelAcrossAndDown) {
    const OutputSize size = ScaledSize(512, 512, {4, 3});
    EXPECT_EQ(size.width, 2048u);
    EXPECT_EQ(size.height, 1536u);
    // Past 32 bits without wrapping: the caller's bound sees the true size.
    const OutputSize largest = ScaledSize(65535ull * 16, 65535, {16, 16});
    EXPECT_EQ(largest.width, 65535ull * 256);
    EXPECT_EQ(largest.width * largest.height, 65535ull * 256 * 65535 * 16);

    const IndexedImage image = SixPixels();
    // Two across turns the row 1 2 3 into 1 1 2 2 3 3, and three down writes that row three times
    // before the next one starts.
    const IndexedImage scaled = ScalePixels(image, {2, 3});
    EXPECT_EQ(scaled.width, 6u);
    EXPECT_EQ(scaled.height, 6u);
    EXPECT_EQ(scaled.pixels, (std::vector<std::uint8_t>{1, 1, 2, 2, 3, 3, 1, 1, 2, 2, 3, 3, 1, 1, 2, 2, 3, 3,
                                                        4, 4, 5, 5, 6, 6, 4, 4, 5, 5, 6, 6, 4, 4, 5, 5, 6, 6}));
    EXPECT_EQ(scaled.colours.entries[5].red, 99);
    EXPECT_EQ(ScalePixels(image, {1, 1}).pixels, image.pixels);
}

// One side grows and the other keeps its size, so no source pixel is lost. With 4:3 the width
// becomes 512 x 4 / 3 = 682.67, rounded to 683; with 8:9 the height becomes 512 x 9 / 8 = 576.
// Equal terms such as 3:3 change nothing.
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
    const IndexedImage image = SixPixels();
    // The width goes from 3 to 4. The centres of the output pixels fall at 0.375, 1.125, 1.875 and
    // 2.625 in the source, which picks columns 0, 1, 1, 2 and so repeats the middle one.
    const IndexedImage wide = CorrectAspect(image, {4, 3});
    EXPECT_EQ(wide.pixels, (std::vector<std::uint8_t>{1, 2, 2, 3, 4, 5, 5, 6}));
    // The height goes from 2 to 4, with centres at 0.25, 0.75, 1.25 and 1.75, so each row appears
    // twice.
    const IndexedImage tall = CorrectAspect(image, {1, 2});
    EXPECT_EQ(tall.pixels, (std::vector<std::uint8_t>{1, 2, 3, 1, 2, 3, 4, 5, 6, 4, 5, 6}));
    EXPECT_EQ(tall.colours.entries[5].red, 99);
}

// An explicit output file wins over everything else, even when a folder is set. The relative part
// matters only together with an output folder, where it rebuilds the subfolders; without one the
// result stays beside the input, and adding "sub" again would double it.
TEST(OutputPath, BesideTheInputInTheFolderMirroredOrNamed) {
    const struct {
        const char* input;
        const char* relative;  // below a folder named on the command line
        const char* folder;
        const char* file;
        OutputFormat format;
        const char* expected;
    } cases[] = {{"pics/CAT.ECG", "", "", "", OutputFormat::Png, "pics/CAT.png"},
                 {"CAT.ECG", "", "", "", OutputFormat::Bmp, "CAT.bmp"},
                 {"pics/CAT.TAR.ECG", "", "out", "", OutputFormat::Png, "out/CAT.TAR.png"},
                 {"my.dir/CAT", "", "", "", OutputFormat::Png, "my.dir/CAT.png"},
                 {"/a/.ecg", "", "", "", OutputFormat::Png, "/a/.ecg.png"},
                 {"pics/sub/deep/CAT.ECG", "sub/deep", "out", "", OutputFormat::Png, "out/sub/deep/CAT.png"},
                 {"pics/sub/CAT.ECG", "sub", "", "", OutputFormat::Png, "pics/sub/CAT.png"},
                 {"pics/CAT.ECG", "", "out", "named.png", OutputFormat::Png, "named.png"}};
    for (const auto& c : cases) {
        // Fresh options for each row, so an output file named in one case cannot override the
        // next.
        Options options;
        options.outputFolder = c.folder;
        options.outputFile = c.file;
        options.format = c.format;
        EXPECT_EQ(OutputPathFor(c.input, c.relative, options), c.expected) << c.input;
    }
}

// Natively a name inside a container is written as its bytes, or as
// UTF-8 with --utf8-names; a part that could lead outside is refused
// whatever the container made of it.
TEST(EntryName, WrittenAsItsBytesOrUtf8AndNeverOutside) {
    const std::string sjisFolder = "\x83\x5c";  // its second byte is a backslash
    const std::string sjisName = "\x95\x5c.ECG";
    const struct {
        std::string path;
        bool utf8;
        std::string written;  // "" when refused
        bool shiftJis;
    } cases[] = {
        {"CAT.ECG", false, "CAT.ECG", false},
        {"PICS/SUB.DIR/CAT.ECG", false, "PICS/SUB.DIR/CAT.ECG", false},
        {sjisFolder + "/" + sjisName, false, sjisFolder + "/" + sjisName, true},
        {sjisFolder + "/" + sjisName, true, "\xe3\x82\xbd/\xe8\xa1\xa8.ECG", false},
        {"\xe7\x8c\xab.ECG", true, "\xe7\x8c\xab.ECG", false},  // UTF-8 already
        {"../x.ECG", false, "", false},
        {"a/../../x.ECG", false, "", false},
        {"/abs.ECG", false, "", false},
        {"a//b.ECG", false, "", false},
        {"./x.ECG", false, "", false},
        {"a/..", false, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const EntryName name = NameOfEntry(c.path, c.utf8);
        EXPECT_EQ(name.written, c.written);
        EXPECT_EQ(name.problem.empty(), !c.written.empty()) << name.problem;
        EXPECT_EQ(name.shiftJis, c.shiftJis);
        EXPECT_EQ(name.shown, c.path);  // natively shown byte for byte, '/' between parts
        if (c.written.empty()) continue;
        EXPECT_EQ(name.writtenFolder.empty() ? name.writtenName : name.writtenFolder + "/" + name.writtenName,
                  name.written);
    }
}

// What ecgconv.exe refuses for a name inside a container, tested where
// it is plain code.
TEST(EntryName, WhatWindowsCannotTake) {
    const struct {
        const char* part;
        const char* problem;  // a part of the reason; "" when Windows takes it
    } cases[] = {
        {"CAT.ECG", ""},          {"\xe8\xa1\xa8.ECG", ""}, {"CONSOLE.ECG", ""}, {"COM0.ECG", ""},
        {"LPT10", ""},            {".hidden", ""},            {"a b.ECG", ""},     {"NULL", ""},
        {"a\\b.ECG", "'\\'"}, {"C:x.ECG", "':'"},          {"a*b", "'*'"},      {"a?b", "'?'"},
        {"a\"b", "'\"'"},       {"a<b", "'<'"},             {"a>b", "'>'"},      {"a|b", "'|'"},
        {"tab\there", "control character"}, {"DIR.", "ends in a dot"}, {"DIR ", "ends in a dot or a space"},
        {"CON", "device"},        {"con.ECG", "device"},      {"Nul.txt.ECG", "device"}, {"AUX", "device"},
        {"PRN .ECG", "device"},   {"COM1.ECG", "device"},     {"lpt9", "device"},  {"CONIN$", "device"},
    };
    for (const auto& c : cases) {
        const std::string problem = WindowsNameProblem(c.part);
        if (*c.problem == '\0') {
            EXPECT_EQ(problem, "") << c.part;
        } else {
            EXPECT_NE(problem.find(c.problem), std::string::npos) << c.part << ": " << problem;
        }
    }
}

// ParseOptions() returns the message itself, and an empty string means success. Messages repeat
// the spelling the user typed, so an empty palette is reported for -p or for --palette. Help and
// version are accepted without inputs, though an otherwise empty line is an error.
TEST(CommandLine, ReadsOptionsAndNamesWhatIsWrong) {
    const struct {
        std::vector<const char*> args;
        const char* error;  // "" when the line is fine
    } cases[] = {
        {{"a.ecg", "b.ecg"}, ""},
        {{"-o", "out", "-f", "bmp", "-p", "x.epl", "-a", "4:3", "-s", "2:2", "-i", "a.ecg"}, ""},
        {{"--", "-a.ecg"}, ""},
        {{"--help"}, ""},
        {{"--version"}, ""},
        {{"a.ecg", "-o", "out"}, ""},  // options after the inputs too
        {{}, "no input files"},
        {{"-x", "a.ecg"}, "unknown option '-x'"},
        {{"-rx", "a.ecg"}, "unknown option '-x'"},
        {{"--frobnicate", "a.ecg"}, "unknown option '--frobnicate'"},
        {{"--out", "x", "a.ecg"}, "ambiguous option '--out' (--output-dir or --output)"},
        {{"--info=yes", "a.ecg"}, "option '--info' takes no value"},
        {{"a.ecg", "-o"}, "missing value for -o"},
        {{"a.ecg", "--palette"}, "missing value for --palette"},
        {{"-f", "gif", "a.ecg"}, "unknown format 'gif' (png or bmp)"},
        {{"-a", "0:1", "a.ecg"}, "bad pixel aspect '0:1' (X:Y, 1 to 16 each)"},
        {{"--scale=17:1", "a.ecg"}, "bad scale '17:1' (X:Y, 1 to 16 each)"},
        {{"-p", "", "a.ecg"}, "empty value for -p"},
        {{"--palette", "", "a.ecg"}, "empty value for --palette"},
        {{"-O", "x.png", "a.ecg", "b.ecg"}, "--output names the output of one input, not of 2"},
        {{"-O", "x.png", "-o", "out", "a.ecg"}, "--output and --output-dir exclude each other"},
    };
    for (const auto& c : cases) {
        // The program name takes slot 0, so even the row without arguments passes a count of 1.
        std::vector<const char*> argv = {"ecgconv"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        Options options;
        // The label tests for an empty row first, because args[0] does not exist there.
        EXPECT_EQ(ParseOptions(static_cast<int>(argv.size()), argv.data(), options), c.error)
            << (c.args.empty() ? "(none)" : c.args[0]);
    }
}

// One line mixes the forms: a value attached to its letter, after "=", or as the next argument,
// and a cluster of four flags in "-qrgi". After "--" even "-a.ecg" is an input.
TEST(CommandLine, ReadsTheUsualGetoptForms) {
    const char* argv[] = {"ecgconv", "-oout", "--format=BMP", "--palette", "x.epl", "-qrgi", "--pixel-aspect",
                          "8:9", "--scale=4:3", "--force", "b.ecg", "--", "-a.ecg"};
    Options options;
    // 13 is the length of argv with the program name, and must follow any change to the array.
    ASSERT_EQ(ParseOptions(13, argv, options), "");
    EXPECT_EQ(options.outputFolder, "out");
    // "BMP" was given in capitals, so format names are matched without regard to case.
    EXPECT_EQ(options.format, OutputFormat::Bmp);
    EXPECT_EQ(options.palettePath, "x.epl");
    EXPECT_TRUE(options.quiet && options.recursive && options.greyIfNoPalette && options.infoOnly && options.force);
    EXPECT_TRUE(options.correctAspect);
    // Both terms have one digit here, so tens and units keep them apart: 8:9 reads as 89.
    EXPECT_EQ(options.aspect.across * 10 + options.aspect.down, 89u);
    EXPECT_EQ(options.scale.across * 10 + options.scale.down, 43u);
    EXPECT_EQ(options.inputs, (std::vector<std::string>{"b.ecg", "-a.ecg"}));
    // The caller's array keeps its order.
    EXPECT_STREQ(argv[10], "b.ecg");

    // Nothing set stays at its default; --output takes its format from its name.
    const char* named[] = {"ecgconv", "--output", "CAT.Bmp", "a.ecg"};
    Options defaults;
    ASSERT_EQ(ParseOptions(4, named, defaults), "");
    EXPECT_EQ(defaults.outputFile, "CAT.Bmp");
    // The format follows the extension of the output name, again whatever its case.
    EXPECT_EQ(defaults.format, OutputFormat::Bmp);
    EXPECT_FALSE(defaults.quiet || defaults.recursive || defaults.greyIfNoPalette || defaults.force ||
                 defaults.infoOnly || defaults.correctAspect);
    // The default scale is 1:1, which leaves the pixels as they are.
    EXPECT_EQ(defaults.scale.across * 10 + defaults.scale.down, 11u);
    const char* given[] = {"ecgconv", "-f", "png", "-O", "CAT.bmp", "a.ecg"};
    Options formatGiven;
    ASSERT_EQ(ParseOptions(6, given, formatGiven), "");
    // An explicit -f outranks the extension, so this writes PNG data under a .bmp name.
    EXPECT_EQ(formatGiven.format, OutputFormat::Png);
}

}  // namespace
