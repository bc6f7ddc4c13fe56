/*
 * Judges a handler's thumbnails against colours computed by the tests' own model. ThumbnailOf
 * carries one provider from creation through initialisation to its bitmap, and Difference puts the
 * first mismatch into words. CheckPaletteSituations runs the two over each pairing of a palette
 * layout with a way of initialising. Agreement is the empty string, so a failed EXPECT_EQ against
 * "" prints the reason by itself.
 */
#include "picture_check.h"

#include <sstream>

#include "eel_model.h"

std::string Difference(const Thumbnail& t, std::uint32_t width, std::uint32_t height,
                       const std::function<std::uint32_t(std::uint32_t, std::uint32_t)>& expected) {
    std::ostringstream out;
    out << std::hex;
    if (t.hr != S_OK) return (out << "GetThumbnail returned 0x" << static_cast<unsigned long>(t.hr), out.str());
    if (!t.bitmap || !t.dibSection32) return "no 32-bpp DIB section came back";
    if (t.alpha != WTSAT_RGB) return "the alpha type is not WTSAT_RGB";
    // The size has to match before the loops below run: At() indexes `pixels` with no bounds
    // check, using the thumbnail's own width as the stride.
    if (t.width != width || t.height != height) {
        out << std::dec << "size " << t.width << " x " << t.height << ", expected " << width << " x " << height;
        return out.str();
    }
    if (!t.topDown) return "the rows are not top-down";
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x)
            if (t.At(x, y) != expected(x, y)) {
                out << "pixel (" << std::dec << x << ", " << y << ") is 0x" << std::hex << t.At(x, y) << ", expected 0x"
                    << expected(x, y);
                return out.str();
            }
    return "";
}

Thumbnail ThumbnailOf(Creator create, Init init, const std::string& path, UINT longest) {
    Com<IThumbnailProvider> provider;
    Thumbnail none;
    // A failure at either step comes back as a Thumbnail with only `hr` changed, so callers check
    // one result whichever step failed.
    none.hr = create(provider);
    if (FAILED(none.hr)) return none;
    none.hr = InitialiseWith(provider.Get(), init, Wide(path));
    if (FAILED(none.hr)) return none;
    return GetThumbnail(provider.Get(), longest);
}

void CheckPaletteSituations(Creator create) {
    // The picture without a palette needs its own folder: beside default.epl it would take that
    // palette, as DOG.ECG does, and the grey ramp would go untested.
    fixture::TempFolder folder, bare;
    const fixture::Bytes picture = fixture::Picture(40, 30);
    const fixture::Bytes companion = fixture::EelPalette(16, 16, fixture::Words(256));
    const fixture::Bytes fallback = fixture::EelPalette(16, 16, fixture::Words(256, 77));
    fixture::WriteFile(folder / "CAT.ECG", picture);
    fixture::WriteFile(folder / "CAT.EPL", companion);
    fixture::WriteFile(folder / "DOG.ECG", picture);
    fixture::WriteFile(folder / "default.epl", fallback);
    fixture::WriteFile(bare / "BIRD.ECG", picture);

    struct Situation {
        const char* what;
        std::string path;
        ColourTable colours;
    } situations[] = {
        {"its own palette", folder / "CAT.ECG", model::ColoursOf(&companion, &fallback)},
        {"only default.epl", folder / "DOG.ECG", model::ColoursOf(nullptr, &fallback)},
        {"no palette", bare / "BIRD.ECG", model::GreyRamp()},
    };
    for (const Situation& s : situations)
        for (Init init : {Init::File, Init::Item, Init::Stream}) {
            SCOPED_TRACE(std::string(s.what) + " through " + NameOf(init));
            // 256 is more than either side of the 40 x 30 picture, so expecting 40 x 30 also
            // checks that small pictures are not enlarged.
            const Thumbnail t = ThumbnailOf(create, init, s.path, 256);
            EXPECT_EQ(Difference(t, 40, 30, [&](std::uint32_t x, std::uint32_t y) {
                          return Rgb(s.colours.entries[fixture::PixelAt(x, y)]);
                      }),
                      "");
        }
}
