#include "palette.h"

#include <cstdint>
#include <cstdio>

#include "palette_bytes.h"
#include "palette_path.h"
#include "platform/platform.h"
#include "probe.h"
#include "stream_bytes.h"

namespace {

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
    unsigned byteCount = 0;
    if (!PaletteByteCount(tail, byteCount)) return PaletteUnusable;

    const OpenedFile file = OpenNamedFile(path);
    if (file.stream == nullptr) return PaletteUnusable;
    StreamBytes words(file.stream);
    ReadPaletteWords(tail, words, table);
    CloseNamedFile(file.stream);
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
