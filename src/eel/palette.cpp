#include "palette.h"

#include <cstdint>
#include <cstdio>

#include "palette_path.h"
#include "platform/platform.h"
#include "probe.h"

namespace {

// How many bytes of colour words the candidate offers, capped at a full
// table; zero when it is not a palette. Widened so 65535 x 65535 x 2
// cannot wrap before the cap.
unsigned PaletteByteCount(const TailReading& tail) {
    if (tail.kind == ProbeOther) return kPaletteBytes;  // raw dump
    if (tail.kind != ProbePalette) return 0;
    const EelHeader& header = tail.header;
    const std::uint64_t bytes = std::uint64_t{header.width} * header.height * 2u;
    return bytes < kPaletteBytes ? static_cast<unsigned>(bytes) : kPaletteBytes;
}

void ExpandWords(const std::uint8_t (&words)[kPaletteBytes], ColourTable& table) {
    for (unsigned i = 0; i < 256; ++i) {
        const auto word = static_cast<std::uint16_t>(words[2 * i] << 8 | words[2 * i + 1]);
        table.entries[i] = ExpandColourWord(word);
    }
}

std::size_t NameCapacity(const NameRules& rules) {
    return rules.longestName < kPathBufferSize ? rules.longestName : kPathBufferSize;
}

// The companion, then default.epl, for one picture name; `found.name` is
// the candidate buffer, so it names the file used when one was.
bool TryCandidates(const char* imagePath, const NameRules& rules, ColourTable& table, PaletteFound& found) {
    if (ReplaceExtension(imagePath, found.name, NameCapacity(rules), "EPL") &&
        LoadPalette(found.name, table) == PaletteLoaded) {
        found.origin = PaletteOrigin::Companion;
    } else if (MakeDefaultPaletteName(imagePath, found.name, NameCapacity(rules), rules) &&
               LoadPalette(found.name, table) == PaletteLoaded) {
        found.origin = PaletteOrigin::DefaultPalette;
    } else {
        return false;
    }
    UseNameOfFileOpened(found.name);
    return true;
}

}  // namespace

PaletteLoad LoadPalette(const char* path, ColourTable& table) {
    // The tail is taken as a value: the search shares no state, so pictures
    // may be decoded on several threads at once.
    const TailReading tail = ReadEelTail(path);
    if (tail.kind != ProbePalette && tail.kind != ProbeOther) return PaletteUnusable;
    const unsigned byteCount = PaletteByteCount(tail);

    const OpenedFile file = OpenNamedFile(path);
    if (file.stream == nullptr) return PaletteUnusable;
    // Words the file does not deliver stay zero, which expands to black.
    std::uint8_t words[kPaletteBytes] = {};
    (void)std::fread(words, 1, byteCount, file.stream);
    CloseNamedFile(file.stream);

    ExpandWords(words, table);
    return PaletteLoaded;
}

void FindCompanionPalette(const char* imagePath, ColourTable& table, PaletteFound& found) {
    const NameRules& rules = BuildNameRules();
    found.origin = PaletteOrigin::None;
    found.besideLinkTarget = false;
    if (TryCandidates(imagePath, rules, table, found)) return;
    // A picture reached through a link is often kept with its palette
    // beside the file the link leads to.
    char target[kPathBufferSize];
    if (FollowLink(imagePath, target, NameCapacity(rules)) && TryCandidates(target, rules, table, found)) {
        found.besideLinkTarget = true;
        return;
    }
    found.name[0] = '\0';
}

void LoadCompanionPalette(const char* imagePath, ColourTable& table) {
    PaletteFound found;
    FindCompanionPalette(imagePath, table, found);
}
