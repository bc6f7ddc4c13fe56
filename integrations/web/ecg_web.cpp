// The C entry points of the WebAssembly module (ecg_web.wasm), a thin layer
// over src/decode for the page's worker and the Node tests. One picture at
// a time, in the module's own memory:
//   ecg_open(bytes, size)        reads the tail; colours are the grey ramp
//   ecg_take_palette(bytes, n)   colours from one palette candidate, if it
//                                is a palette (the page tries them in order)
//   ecg_palette_colours(bytes, n) how many of the 256 colours it supplies
//   ecg_rows(bytes, size, rows)  the pixels, top row first, width bytes each
//   ecg_rgba(rows, count, rgba)  the pixels coloured, 4 bytes each (canvas)
// The state is module-wide: a module instance serves one thread (a worker).
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "decode/ecg_decode.h"
#include "decode/memory_source.h"
#include "eel/palette.h"
#include "eel/palette_bytes.h"
#include "eel/palette_path.h"

#define ECG_EXPORT extern "C" __attribute__((used, visibility("default")))

namespace {

EcgPicture g_picture;
char g_names[2][kPathBufferSize];

}  // namespace

ECG_EXPORT std::uint8_t* ecg_alloc(std::uint32_t size) {
    return static_cast<std::uint8_t*>(std::malloc(size == 0 ? 1 : size));
}

ECG_EXPORT void ecg_release(void* block) { std::free(block); }

// 0 for a picture, 1 for anything else.
ECG_EXPORT int ecg_open(const std::uint8_t* bytes, std::uint32_t size) {
    MemorySource source(bytes, size);
    g_picture = ReadEcgPicture(source, nullptr, GreyRampTable());
    return g_picture.status == EcgStatus::Decoded ? 0 : 1;
}

ECG_EXPORT std::uint32_t ecg_width() { return g_picture.width; }
ECG_EXPORT std::uint32_t ecg_height() { return g_picture.height; }
// 1024 bytes: blue, green, red, 0 for each of the 256 indices.
ECG_EXPORT const std::uint8_t* ecg_colours() { return &g_picture.colours.entries[0].blue; }

// 1 when the bytes were a palette and now colour the picture.
ECG_EXPORT int ecg_take_palette(const std::uint8_t* bytes, std::uint32_t size) {
    return PaletteFromBytes(bytes, size, g_picture.colours) ? 1 : 0;
}

// The colours a palette file supplies, as PaletteFromBytes reads it: its
// colour bytes two to a colour, a last odd byte counting as one (it sets
// that colour's upper half); -1 when the bytes are no palette. Below 256,
// the rest of the table is black.
ECG_EXPORT int ecg_palette_colours(const std::uint8_t* bytes, std::uint32_t size) {
    TailReading tail;
    tail.kind = ProbeOther;  // shorter than a tail: a raw dump
    if (size >= static_cast<std::uint32_t>(kEelTailSize)) {
        std::uint8_t last[kEelTailSize];
        std::memcpy(last, bytes + size - sizeof last, sizeof last);
        tail = ClassifyTail(last);
    }
    unsigned byteCount = 0;
    if (!PaletteByteCount(tail, byteCount)) return -1;
    const std::uint32_t used = size < byteCount ? size : byteCount;
    return static_cast<int>((used + 1u) / 2u);
}

// `rows` has room for width x height bytes. Returns the bytes the picture
// delivered (the rest are index 0).
ECG_EXPORT std::uint32_t ecg_rows(const std::uint8_t* bytes, std::uint32_t size, std::uint8_t* rows) {
    MemorySource source(bytes, size);
    ReadEcgRows(source, g_picture, TopDownRows(rows, g_picture.width));
    return static_cast<std::uint32_t>(g_picture.bytesRead);
}

ECG_EXPORT void ecg_rgba(const std::uint8_t* rows, std::uint32_t count, std::uint8_t* rgba) {
    const ColourEntry* colours = g_picture.colours.entries;
    for (std::uint32_t i = 0; i < count; ++i) {
        const ColourEntry& c = colours[rows[i]];
        rgba[4 * i] = c.red;
        rgba[4 * i + 1] = c.green;
        rgba[4 * i + 2] = c.blue;
        rgba[4 * i + 3] = 255;
    }
}

// The two palette candidates of `picturePath` (UTF-8, '/' between folders)
// by the plug-in's rules: bit 0 set when ecg_name(0) holds the companion's
// name, bit 1 when ecg_name(1) holds the folder's default.epl.
ECG_EXPORT int ecg_palette_names(const char* picturePath) {
    const NameRules& rules = BuildNameRules();
    int made = 0;
    if (ReplaceExtension(picturePath, g_names[0], sizeof g_names[0], "EPL")) made |= 1;
    if (MakeDefaultPaletteName(picturePath, g_names[1], sizeof g_names[1], rules)) made |= 2;
    return made;
}

ECG_EXPORT const char* ecg_name(int which) { return g_names[which == 0 ? 0 : 1]; }
