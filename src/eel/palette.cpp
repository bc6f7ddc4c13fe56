#include "palette.h"

#include <cstdint>
#include <cstdio>

#include "lead_byte.h"
#include "palette_path.h"
#include "probe.h"

namespace {

// How many bytes of colour words the candidate offers, capped at a full
// table; zero when it is not a palette. Widened so 65535 x 65535 x 2
// cannot wrap before the cap.
unsigned PaletteByteCount(ProbeResult kind) {
    if (kind == ProbeOther) return kPaletteBytes;  // raw dump
    if (kind != ProbePalette) return 0;
    const EelHeader& header = ProbedPaletteHeader();
    const std::uint64_t bytes = std::uint64_t{header.width} * header.height * 2u;
    return bytes < kPaletteBytes ? static_cast<unsigned>(bytes) : kPaletteBytes;
}

void ExpandWords(const std::uint8_t (&words)[kPaletteBytes], ColourTable& table) {
    for (unsigned i = 0; i < 256; ++i) {
        const auto word = static_cast<std::uint16_t>(words[2 * i] << 8 | words[2 * i + 1]);
        table.entries[i] = ExpandColourWord(word);
    }
}

}  // namespace

PaletteLoad LoadPalette(const char* path, ColourTable& table) {
    const ProbeResult kind = ProbeEelFile(path);
    if (kind != ProbePalette && kind != ProbeOther) return PaletteUnusable;
    const unsigned byteCount = PaletteByteCount(kind);

    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return PaletteUnusable;
    // Words the file does not deliver stay zero, which expands to black.
    std::uint8_t words[kPaletteBytes] = {};
    (void)std::fread(words, 1, byteCount, file);
    std::fclose(file);

    ExpandWords(words, table);
    return PaletteLoaded;
}

void LoadCompanionPalette(const char* imagePath, ColourTable& table) {
    char candidate[kPathBufferSize];
    if (ReplaceExtension(imagePath, candidate, sizeof candidate, "EPL") &&
        LoadPalette(candidate, table) == PaletteLoaded) {
        return;
    }
    if (MakeDefaultPaletteName(imagePath, candidate, sizeof candidate, IsAnsiLeadByte)) {
        LoadPalette(candidate, table);
    }
}
