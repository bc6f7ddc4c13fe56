// The handler through the built DLL's own class factory, as the shell uses
// it once the class is found: no registration needed.
#include <shlwapi.h>

#include "failing_stream.h"
#include "eel_model.h"
#include "picture_check.h"
#include "thumbnail_model.h"

namespace {

using fixture::Bytes;

// Writes `bytes` to a wide path, for names the ANSI code page lacks.
void WriteWide(const std::wstring& path, const Bytes& bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << "cannot make the fixture";
    DWORD written = 0;
    const BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    // Closed before the assertion, which returns at once. With share mode 0, an open handle here
    // would keep the handler from opening the file.
    CloseHandle(file);
    ASSERT_TRUE(ok && written == bytes.size());
}

// Runs the shell's sequence: create, initialise, get the thumbnail. The first step to fail puts
// its code in hr and ends the run, so a caller sees one result whichever step refused.
Thumbnail ThumbnailOfStream(IStream* stream, UINT longest) {
    Com<IThumbnailProvider> provider;
    Thumbnail none;
    if (FAILED(none.hr = CreateFromDll(provider))) return none;
    if (FAILED(none.hr = InitialiseWith(provider.Get(), stream))) return none;
    return GetThumbnail(provider.Get(), longest);
}

Thumbnail ThumbnailOfBytes(const Bytes& bytes, UINT longest) {
    Com<IStream> stream;
    // SHCreateMemStream returns the interface itself rather than filling an out parameter, so the
    // pointer is stored through Out(). The stream has its own copy of the bytes.
    stream.Out()[0] = SHCreateMemStream(bytes.data(), static_cast<UINT>(bytes.size()));
    if (!stream) return {};
    return ThumbnailOfStream(stream.Get(), longest);
}

// The palette checks take the way a handler is created as a parameter; here every handler comes
// from the built DLL.
TEST(Handler, ColoursEachPaletteSituationAsTheModelSays) { CheckPaletteSituations(CreateFromDll); }

TEST(Handler, AStreamWithoutANameShowsTheGreyRamp) {
    const Bytes picture = fixture::Picture(40, 30);
    const ColourTable grey = model::GreyRamp();
    // At 256 a 40 x 30 picture is not scaled, so each thumbnail pixel can be compared with the
    // picture pixel at the same place. An empty string means no difference.
    EXPECT_EQ(Difference(ThumbnailOfBytes(picture, 256), 40, 30,
                         [&](std::uint32_t x, std::uint32_t y) { return Rgb(grey.entries[fixture::PixelAt(x, y)]); }),
              "");
}

// "café" has no character in code page 932: the path cannot reach the
// palette search, so the picture is read by its wide name and shown grey,
// though its palette lies beside it; nothing stays open afterwards.
TEST(Handler, APathTheCodePageLacksIsReadButShownGrey) {
    fixture::TempFolder folder;
    const std::wstring picture = Wide(folder.path()) + L"\\caf\u00e9.ecg";
    const std::wstring palette = Wide(folder.path()) + L"\\caf\u00e9.epl";
    WriteWide(picture, fixture::Picture(40, 30));
    WriteWide(palette, fixture::EelPalette(16, 16, fixture::Words(256)));
    const ColourTable grey = model::GreyRamp();
    for (Init init : {Init::File, Init::Item}) {
        SCOPED_TRACE(NameOf(init));
        Com<IThumbnailProvider> provider;
        ASSERT_EQ(CreateFromDll(provider), S_OK);
        ASSERT_EQ(InitialiseWith(provider.Get(), init, picture), S_OK);
        EXPECT_EQ(Difference(GetThumbnail(provider.Get(), 256), 40, 30,
                             [&](std::uint32_t x, std::uint32_t y) { return Rgb(grey.entries[fixture::PixelAt(x, y)]); }),
                  "");
        // Only a file nobody holds open can be renamed.
        const std::wstring moved = picture + L".moved";
        // The provider is still alive here, so a successful rename shows that GetThumbnail let go
        // of the file, not the handler's destruction.
        EXPECT_TRUE(MoveFileW(picture.c_str(), moved.c_str())) << "the picture is still open";
        // Moved back so that the next way of initialising finds the picture under its first name.
        MoveFileW(moved.c_str(), picture.c_str());
    }
}

// Once GetThumbnail has returned, the picture and its palette can be
// deleted while the handler still lives: it holds neither open.
TEST(Handler, HoldsNoFileOpenAfterGetThumbnail) {
    for (Init init : {Init::File, Init::Item}) {
        SCOPED_TRACE(NameOf(init));
        // A new folder for each pass, because the pass deletes both files. It is declared before
        // the provider, so the provider is destroyed first.
        fixture::TempFolder folder;
        fixture::WriteFile(folder / "CAT.ECG", fixture::Picture(40, 30));
        fixture::WriteFile(folder / "CAT.EPL", fixture::EelPalette(16, 16, fixture::Words(256)));
        Com<IThumbnailProvider> provider;
        ASSERT_EQ(CreateFromDll(provider), S_OK);
        ASSERT_EQ(InitialiseWith(provider.Get(), init, Wide(folder / "CAT.ECG")), S_OK);
        ASSERT_EQ(GetThumbnail(provider.Get(), 256).hr, S_OK);
        EXPECT_TRUE(DeleteFileW(Wide(folder / "CAT.ECG").c_str())) << "the picture is still open";
        EXPECT_TRUE(DeleteFileW(Wide(folder / "CAT.EPL").c_str())) << "the palette is still open";
    }
}

// Within the square asked for, aspect kept, never enlarged, no side 0.
TEST(Handler, FitsTheSizeAskedFor) {
    // The shorter side is expected to round to the nearest pixel, but not below 1: 40 x 30 in 39
    // gives 30 * 39 / 40 = 29.25, so 29; in 21 it gives 15.75, so 16; 1000 x 3 in 10 gives 0.03,
    // raised to 1. A picture that already fits keeps its size.
    struct Case {
        std::uint16_t width, height;
        UINT longest;
        std::uint32_t thumbWidth, thumbHeight;
    } cases[] = {
        {40, 30, 256, 40, 30}, {40, 30, 40, 40, 30},   {40, 30, 39, 39, 29},   {40, 30, 21, 21, 16},
        {64, 64, 32, 32, 32},  {30, 40, 20, 15, 20},   {1, 300, 100, 1, 100},  {300, 1, 100, 100, 1},
        {1000, 3, 10, 10, 1},  {1, 1, 1, 1, 1},        {2, 2, 1, 1, 1},        {65535, 1, 256, 256, 1},
        {1, 65535, 65535, 1, 65535},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " in " + std::to_string(c.longest));
        const Thumbnail t = ThumbnailOfBytes(fixture::Picture(c.width, c.height), c.longest);
        ASSERT_EQ(t.hr, S_OK);
        EXPECT_TRUE(t.dibSection32);
        EXPECT_EQ(t.width, c.thumbWidth);
        EXPECT_EQ(t.height, c.thumbHeight);
    }
}

// Scaled down by a whole factor k, each thumbnail pixel is the rounded
// mean, channel by channel, of the k x k picture pixels under it.
TEST(Handler, AveragesThePixelsItScalesDown) {
    // Both sides divide evenly by the factor, so no picture pixel is shared between two thumbnail
    // pixels: 40 x 32 with factor 4 becomes 10 x 8, each the mean of 16 pixels.
    struct Case {
        std::uint16_t width, height;
        UINT longest;
        std::uint32_t factor;
    } cases[] = {{64, 64, 32, 2}, {90, 60, 30, 3}, {40, 32, 10, 4}};
    const ColourTable grey = model::GreyRamp();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " in " + std::to_string(c.longest));
        const Bytes picture = fixture::Picture(c.width, c.height);
        const Thumbnail t = ThumbnailOfBytes(picture, c.longest);
        auto mean = [&](std::uint32_t tx, std::uint32_t ty) {
            std::uint32_t sum[3] = {};
            for (std::uint32_t y = ty * c.factor; y < (ty + 1) * c.factor; ++y)
                for (std::uint32_t x = tx * c.factor; x < (tx + 1) * c.factor; ++x) {
                    // The rows start at the first byte of the file, so the picture's bytes can be
                    // indexed directly. Widening y first does the multiplication in size_t.
                    const ColourEntry& e = grey.entries[picture[std::size_t{y} * c.width + x]];
                    sum[0] += e.red, sum[1] += e.green, sum[2] += e.blue;
                }
            const std::uint32_t n = c.factor * c.factor;
            // Adding n / 2 before dividing rounds to nearest: with n = 4, a sum of 6 gives (6 + 2)
            // / 4 = 2. Division binds tighter than the shift, so each finished mean is moved into
            // its place, red highest.
            return (sum[0] + n / 2) / n << 16 | (sum[1] + n / 2) / n << 8 | (sum[2] + n / 2) / n;
        };
        EXPECT_EQ(Difference(t, c.width / c.factor, c.height / c.factor, mean), "");
    }
}

// A short picture keeps its tail: the file's bytes fill the rows, the
// tail's too, and every pixel past them is index 0.
TEST(Handler, ShowsAShortPictureAsTheDecodeFillsIt) {
    const Bytes picture = fixture::Picture(40, 30, 10);
    const ColourTable grey = model::GreyRamp();
    EXPECT_EQ(Difference(ThumbnailOfBytes(picture, 256), 40, 30,
                         [&](std::uint32_t x, std::uint32_t y) {
                             // Position of the pixel in the file, in rows of 40: x = 3, y = 2 is
                             // byte 83. picture.size() includes the tail, so the tail's bytes are
                             // expected as pixels too, and index 0 only after them.
                             const std::size_t at = std::size_t{y} * 40 + x;
                             return Rgb(grey.entries[at < picture.size() ? picture[at] : 0]);
                         }),
              "");
}

// The pictures every host's thumbnail is held to (thumbnail_model.h):
// the bitmap has the model's pixels, as ecgthumb's PNG and the page's
// canvas do, whichever way the handler is given the picture.
TEST(Handler, GivesEveryHostsPixels) {
    const Bytes palette = fixture::EelPalette(16, 16, fixture::Words(256, 3));
    const ColourTable colours = *model::PaletteOf(palette);
    for (const model::SameThumbnailCase& c : model::SameThumbnailCases()) {
        SCOPED_TRACE(c.what);
        fixture::TempFolder folder;
        const Bytes picture = fixture::Picture(c.width, c.height, c.rows);
        fixture::WriteFile(folder / "PIC.ECG", picture);
        fixture::WriteFile(folder / "PIC.EPL", palette);
        const model::ThumbImage expected = model::Thumbnail(picture, colours, c.longest);
        auto pixel = [&](std::uint32_t x, std::uint32_t y) {
            const std::uint8_t* rgb = &expected.rgb[(std::size_t{y} * expected.size.width + x) * 3];
            return std::uint32_t{rgb[0]} << 16 | std::uint32_t{rgb[1]} << 8 | rgb[2];
        };
        for (Init init : {Init::File, Init::Item}) {
            SCOPED_TRACE(NameOf(init));
            EXPECT_EQ(Difference(ThumbnailOf(CreateFromDll, init, folder / "PIC.ECG", c.longest), expected.size.width,
                                 expected.size.height, pixel),
                      "");
        }
    }
}

// A tail that claims the largest size on a file that holds a few rows is
// shown as the decode fills it, index 0 past the file's bytes, with no
// cap and without holding the picture: as ecgthumb shows it.
TEST(Handler, ShowsATailOfTheLargestSizeAsTheDecodeFillsIt) {
    const ColourTable grey = model::GreyRamp();
    const struct {
        const char* what;
        Bytes bytes;
        std::uint32_t colour;  // of every thumbnail pixel
    } cases[] = {
        {"a tail alone", fixture::TailBytes({65535, 65535, "EEL ", ".ECG"}), Rgb(grey.entries[0])},
        // 70000 bytes of index 3 among 4 G pixels still round to index 0.
        {"a tail on a few rows", fixture::Concat(Bytes(70000, 3), fixture::TailBytes({65535, 65535})), Rgb(grey.entries[0])},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Difference(ThumbnailOfBytes(c.bytes, 256), 256, 256, [&](std::uint32_t, std::uint32_t) { return c.colour; }),
                  "");
    }
}

TEST(Handler, RefusesBadInputWithAFailingResult) {
    Bytes junk(1000);
    for (std::size_t i = 0; i < junk.size(); ++i) junk[i] = static_cast<std::uint8_t>(i * 37 + 11);
    const Bytes whole = fixture::Picture(40, 30);
    struct Case {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"junk", junk},
        {"an empty file", Bytes{}},
        {"a picture cut off before its tail", Bytes(whole.begin(), whole.begin() + 700)},
        {"a picture cut off inside its tail", Bytes(whole.begin(), whole.end() - 5)},
        {"0 columns", fixture::Concat(Bytes(40, 1), fixture::TailBytes({0, 30}))},
        {"0 rows", fixture::Concat(Bytes(40, 1), fixture::TailBytes({40, 0}))},
        {"a palette", fixture::EelPalette(16, 16, fixture::Words(256))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fixture::TempFolder folder;
        fixture::WriteFile(folder / "BAD.ECG", c.bytes);
        for (Init init : {Init::File, Init::Item, Init::Stream}) {
            SCOPED_TRACE(NameOf(init));
            const Thumbnail t = ThumbnailOf(CreateFromDll, init, folder / "BAD.ECG", 256);
            EXPECT_TRUE(FAILED(t.hr)) << std::hex << t.hr;
            EXPECT_FALSE(t.bitmap);
        }
        EXPECT_TRUE(DeleteFileW(Wide(folder / "BAD.ECG").c_str())) << "the file is still open";
    }
}

// A stream that fails while the tail or the rows are read gives that
// failure, not a picture with black rows, and is handed back whole.
TEST(Handler, PassesOnAStreamFailingPartWay) {
    const Bytes picture = fixture::Picture(40, 30);
    // failFrom counts all bytes read, and the 32 bytes of the tail are read before the rows. So 16
    // falls inside the tail, 32 + 20 inside the first row of 40, 32 + 600 after 15 rows, and 32 +
    // 1199 one byte short of the whole picture.
    struct Case {
        const char* what;
        std::uint64_t failFrom;
        bool shows;
    } cases[] = {
        {"at once", 0, false},
        {"in the tail", 16, false},
        {"in the first row", 32 + 20, false},
        {"half-way", 32 + 600, false},
        {"in the last row", 32 + 40 * 30 - 1, false},
        {"never", ~0ull, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FailingStream stream(picture, c.failFrom);
        const Thumbnail t = ThumbnailOfStream(&stream, 256);
        if (c.shows) {
            EXPECT_EQ(t.hr, S_OK);
        } else {
            // The stream's own code is required, not just any failure.
            EXPECT_EQ(t.hr, STG_E_READFAULT);
            EXPECT_FALSE(t.bitmap);
        }
        // The stream starts with one reference, the test's own. The provider was local to
        // ThumbnailOfStream and is gone by now, so any other count means an unbalanced AddRef or
        // Release.
        EXPECT_EQ(stream.References(), 1) << "the handler kept or over-released the stream";
    }
}

TEST(Handler, KeepsItsCallingRules) {
    Com<IThumbnailProvider> provider;
    ASSERT_EQ(CreateFromDll(provider), S_OK);
    // The early call must not spoil the handler: the same one is initialised below and has to
    // work.
    EXPECT_EQ(GetThumbnail(provider.Get(), 256).hr, E_UNEXPECTED) << "GetThumbnail before Initialize";
    fixture::TempFolder folder;
    fixture::WriteFile(folder / "CAT.ECG", fixture::Picture(40, 30));
    ASSERT_EQ(InitialiseWith(provider.Get(), Init::File, Wide(folder / "CAT.ECG")), S_OK);
    // The first Initialize went through Init::File, yet the other two ways must be refused as
    // well: one handler takes one picture, whichever interface brings it.
    for (Init init : {Init::File, Init::Item, Init::Stream})
        EXPECT_TRUE(FAILED(InitialiseWith(provider.Get(), init, Wide(folder / "CAT.ECG"))))
            << "a second " << NameOf(init);
    EXPECT_TRUE(FAILED(GetThumbnail(provider.Get(), 0).hr)) << "a thumbnail of 0 x 0";
    // The refused size of 0 must leave the handler usable, so this follows it on the same
    // provider.
    EXPECT_EQ(GetThumbnail(provider.Get(), 256).hr, S_OK);

    using CanUnload = HRESULT(STDAPICALLTYPE*)();
    // GetModuleHandleW finds the DLL because CreateFromDll has already loaded it, and adds no
    // reference of its own.
    auto canUnload = reinterpret_cast<CanUnload>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(Wide(ECG_THUMB_DLL).c_str()), "DllCanUnloadNow")));
    ASSERT_NE(canUnload, nullptr);
    EXPECT_EQ(canUnload(), S_FALSE) << "while a handler lives";
    // Has to come between the two checks. DllCanUnloadNow answers for the whole DLL, so a handler
    // still held from an earlier test in this process would also make the last check fail.
    provider.Reset();
    EXPECT_EQ(canUnload(), S_OK) << "once every handler is gone";
}

}  // namespace
