// The C entry points of the WebAssembly module (ecg_web.wasm), a thin layer
// over src/decode for the page's worker and the Node tests. Each call is
// whole: it is handed the picture's bytes and the names of the files
// dropped with it (their bytes read on request, web_files.h), chooses the
// palette by the core's own search, and writes what it found into the
// caller's WebDecode; nothing is kept between calls.
//   ecg_decode(...)   one picture: RGBA for a canvas (whole, or the
//                     thumbnail every host makes), its palette indices, or
//                     only what it is
//   ecg_palette(...)  the colours one palette file gives, for pictures of
//                     a container coloured from one palette for all
//   ecg_palette_words(colours)   every host's words for a palette of
//                     fewer than 256 colours, as the page shows them
//   ecg_case_order(...)   the any-case order of a set of names, made once
//                     for the many calls that share them
//   ecg_alloc, ecg_release   blocks of the module's memory for the caller
// (ecg_expand.cpp opens an archive or a disk image and decodes its pictures.)
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "decode/ecg_decode.h"
#include "decode/memory_source.h"
#include "eel/palette.h"
#include "eel/palette_words.h"
#include "web_decode.h"
#include "web_files.h"

#define ECG_EXPORT extern "C" __attribute__((used, visibility("default")))

namespace {

// The picture's colours: the one palette for all, else the core's search
// from the picture's own name.
EcgPicture ReadPicture(MemorySource& source, const CallFiles& files, int pictureIndex, int paletteForAll,
                       WebDecode& result) {
    if (paletteForAll < 0) {
        const char* name = files.Holds(pictureIndex) ? files.Name(pictureIndex) : nullptr;
        EcgPicture picture = ReadEcgPicture(source, name, GreyRampTable());
        result.origin = picture.palette.origin == PaletteOrigin::Companion        ? kCompanion
                        : picture.palette.origin == PaletteOrigin::DefaultPalette ? kDefaultPalette
                                                                                  : kNone;
        if (result.origin != kNone) {
            result.palette = files.Resolve(picture.palette.name);
            result.paletteColours = static_cast<std::int32_t>(picture.palette.colours);
        }
        return picture;
    }
    EcgPicture picture = ReadEcgPicture(source, nullptr, GreyRampTable());
    PaletteFacts facts;
    if (picture.status == EcgStatus::Decoded && files.Holds(paletteForAll) &&
        LoadPalette(files.Name(paletteForAll), picture.colours, facts) == PaletteLoaded) {
        result.origin = kForAll;
        result.palette = paletteForAll;
        result.paletteColours = static_cast<std::int32_t>(facts.colours);
    }
    return picture;
}

}  // namespace

ECG_EXPORT std::uint8_t* ecg_alloc(std::uint32_t size) {
    return static_cast<std::uint8_t*>(std::malloc(size == 0 ? 1 : size));
}

ECG_EXPORT void ecg_release(void* block) { std::free(block); }

// The words after a palette's name that gives `colours` (< 256) colours,
// NUL-terminated, valid until the next call.
ECG_EXPORT const char* ecg_palette_words(std::uint32_t colours) {
    static std::string words;
    words = ShortPaletteWords(colours);
    return words.c_str();
}

// Fills `order` (`count` indices) with the case order of the `count` names
// laid out as ecg_decode takes them.
ECG_EXPORT void ecg_case_order(const char* names, const std::uint32_t* starts, std::uint32_t count,
                               std::uint32_t* order) {
    CallFiles::SortInCaseOrder(names, starts, count, order);
}

// The colours of file `index` of the files named as for ecg_decode, into
// `colours` (1024 bytes, blue, green, red, 0); returns the colours it
// gives, or -1 when it is no palette.
ECG_EXPORT std::int32_t ecg_palette(const char* names, const std::uint32_t* starts, const double* sizes,
                                    const std::uint32_t* caseOrder, std::uint32_t count, std::int32_t index,
                                    std::uint8_t* colours) {
    CallFiles files(names, starts, sizes, caseOrder, count);
    if (!files.Holds(index)) return -1;
    ColourTable table{};
    PaletteFacts facts;
    if (LoadPalette(files.Name(index), table, facts) != PaletteLoaded) return -1;
    std::memcpy(colours, &table, sizeof table);
    return static_cast<std::int32_t>(facts.colours);
}

// Decodes the picture `bytes` (`size` bytes), which is file `pictureIndex`
// of the `count` files named in `names` (CallFiles: in byte order, each at
// its start; sizes in `sizes`; `caseOrder` as ecg_case_order made it).
// `paletteForAll`:
// the file to colour it from, or -1 for the core's search. `output`:
// WebOutput; `fit`: for RGBA, the longest side of a thumbnail, 0 for every
// pixel. Pictures of more than `maxPixels` are reported, not decoded. An
// index that names no file is taken as no name (no search) or no palette.
// Returns result->status.
ECG_EXPORT std::int32_t ecg_decode(const std::uint8_t* bytes, std::uint32_t size, const char* names,
                                   const std::uint32_t* starts, const double* sizes,
                                   const std::uint32_t* caseOrder, std::uint32_t count,
                                   std::int32_t pictureIndex,
                                   std::int32_t paletteForAll, std::int32_t output, std::uint32_t fit,
                                   std::uint32_t maxPixels, WebDecode* result) {
    std::memset(result, 0, sizeof *result);
    result->palette = -1;
    CallFiles files(names, starts, sizes, caseOrder, count);
    MemorySource source(bytes, size);
    EcgPicture picture = ReadPicture(source, files, pictureIndex, paletteForAll, *result);
    for (int i = 0; i < CallFiles::kMostOpened; ++i) result->tried[i] = files.opened[i];
    return DecodeOutput(source, picture, output, fit, maxPixels, *result);
}
