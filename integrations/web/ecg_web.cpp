// The C entry points of the WebAssembly module (ecg_web.wasm), a thin layer
// over src/decode for the page's worker and the Node tests. Each call is
// whole: it is handed the picture's bytes and the names of the files
// dropped with it (their bytes read on request, web_files.h), chooses the
// palette by the core's own search, and writes what it found into the
// caller's WebDecode; nothing is kept between calls.
//   ecg_decode(...)   one picture: RGBA for a canvas (whole, or the
//                     thumbnail every host makes), its palette indices, or
//                     only what it is
//   ecg_case_order(...)   the any-case order of a set of names, made once
//                     for the many calls that share them
//   ecg_alloc, ecg_release   blocks of the module's memory for the caller
// (ecg_expand, in ecg_expand.cpp, opens an archive or a disk image.)
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "decode/ecg_decode.h"
#include "decode/memory_source.h"
#include "eel/palette.h"
#include "rgba_rows.h"
#include "thumbnail/thumbnail.h"
#include "web_files.h"

#define ECG_EXPORT extern "C" __attribute__((used, visibility("default")))

namespace {

enum WebStatus : std::int32_t {
    kDecoded = 0,
    kNotEcg = 1,
    kNoPixels = 2,     // the tail says 0 wide or 0 tall: nothing to show
    kTooLarge = 3,     // more pixels than the caller's limit
    kOutOfMemory = 4,  // the module's memory could not hold the output
};

enum WebOutput : std::int32_t { kRgba = 0, kIndices = 1, kNothing = 2 };

enum WebOrigin : std::int32_t { kNone = 0, kCompanion = 1, kDefaultPalette = 2, kForAll = 3 };

// What a call found, 32-bit fields in the module's (little-endian) order;
// ecg_core.js reads them by these offsets.
struct WebDecode {
    std::int32_t status;
    std::uint32_t width, height;    // as the tail says
    std::int32_t palette;           // the file that coloured it, or -1 (grey ramp)
    std::int32_t origin;            // WebOrigin
    std::int32_t paletteColours;    // colours that file supplies (the rest are black)
    std::int32_t tried[CallFiles::kMostOpened];  // the candidates opened, -1 past them
    std::uint32_t delivered;        // the pixels the file's bytes gave
    std::uint8_t* output;           // the caller's to release: RGBA or indices
    std::uint32_t outputWidth, outputHeight;
    std::uint8_t colours[1024];     // blue, green, red, 0 for each index
};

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

std::uint8_t* WholeRgba(MemorySource& source, EcgPicture& picture, std::uint64_t pixels) {
    auto* rgba = static_cast<std::uint8_t*>(std::malloc(static_cast<std::size_t>(pixels * 4)));
    if (rgba != nullptr && !ReadRgbaRows(source, picture, rgba)) {
        std::free(rgba);
        rgba = nullptr;
    }
    return rgba;
}

std::uint8_t* Indices(MemorySource& source, EcgPicture& picture, std::uint64_t pixels) {
    auto* rows = static_cast<std::uint8_t*>(std::malloc(static_cast<std::size_t>(pixels)));
    if (rows != nullptr) ReadEcgRows(source, picture, TopDownRows(rows, picture.width));
    return rows;
}

// The grid's thumbnail, every host's (src/thumbnail): the picture's size
// when it fits, else within fit x fit, each pixel its area's average.
std::uint8_t* ThumbnailRgba(MemorySource& source, EcgPicture& picture, std::uint32_t fit, WebDecode& result) {
    const ThumbnailSize size = FitThumbnail(picture.width, picture.height, fit);
    auto* rgba = static_cast<std::uint8_t*>(std::malloc(std::size_t{size.width} * size.height * 4));
    if (rgba == nullptr) return nullptr;
    if (ReadThumbnail(source, picture, PackedThumbnail(rgba, size, ThumbnailPixels::Rgba)) != ThumbnailStatus::Made) {
        std::free(rgba);
        return nullptr;
    }
    result.outputWidth = size.width;
    result.outputHeight = size.height;
    return rgba;
}

}  // namespace

ECG_EXPORT std::uint8_t* ecg_alloc(std::uint32_t size) {
    return static_cast<std::uint8_t*>(std::malloc(size == 0 ? 1 : size));
}

ECG_EXPORT void ecg_release(void* block) { std::free(block); }

// Fills `order` (`count` indices) with the case order of the `count` names
// laid out as ecg_decode takes them.
ECG_EXPORT void ecg_case_order(const char* names, const std::uint32_t* starts, std::uint32_t count,
                               std::uint32_t* order) {
    CallFiles::SortInCaseOrder(names, starts, count, order);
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
    if (picture.status != EcgStatus::Decoded) return result->status = kNotEcg;
    result->width = picture.width;
    result->height = picture.height;
    std::memcpy(result->colours, &picture.colours, sizeof result->colours);
    const std::uint64_t pixels = PixelCount(picture);
    if (pixels == 0) return result->status = kNoPixels;
    // Four bytes a pixel must fit the module's 32-bit sizes, whatever limit
    // the caller gave.
    if (pixels > maxPixels || pixels > SIZE_MAX / 4) return result->status = kTooLarge;
    if (output == kNothing) return result->status = kDecoded;
    result->outputWidth = picture.width;
    result->outputHeight = picture.height;
    result->output = output == kIndices ? Indices(source, picture, pixels)
                     : fit > 0          ? ThumbnailRgba(source, picture, fit, *result)
                                        : WholeRgba(source, picture, pixels);
    if (result->output == nullptr) return result->status = kOutOfMemory;
    result->delivered = static_cast<std::uint32_t>(picture.bytesRead);
    return result->status = kDecoded;
}
