#include "palette.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "palette_bytes.h"
#include "palette_path.h"
#include "palette_search.h"
#include "platform/platform.h"
#include "probe.h"
#include "stream_bytes.h"

namespace {

std::size_t NameCapacity(const NameRules& rules) {
    return rules.longestName < kPathBufferSize ? rules.longestName : kPathBufferSize;
}

// The build's files: the first candidate that is there but could not be
// opened is kept by name, so that a caller can say what was passed over
// (a name that is nothing, ENOENT, is no loss); the one used is named as
// the file it opened.
class FileSystemOpener : public PaletteOpener {
public:
    bool TryCandidate(ColourTable& table, PaletteFound& found) override {
        PaletteFacts facts;
        if (LoadPalette(found.name, table, facts) == PaletteLoaded) {
            found.colours = facts.colours;
            UseNameOfFileOpened(found.name);
            return true;
        }
        if (facts.openError != 0 && facts.openError != ENOENT && found.passedOverError == 0) {
            found.passedOverError = facts.openError;
            std::memcpy(found.passedOver, found.name, std::strlen(found.name) + 1);
            UseNameOfFileOpened(found.passedOver);
        }
        return false;
    }
};

}  // namespace

bool TryPaletteCandidates(const char* imagePath, const NameRules& rules, PaletteOpener& opener, ColourTable& table,
                          PaletteFound& found) {
    if (ReplaceExtension(imagePath, found.name, NameCapacity(rules), "EPL") && opener.TryCandidate(table, found)) {
        found.origin = PaletteOrigin::Companion;
        return true;
    }
    if (MakeDefaultPaletteName(imagePath, found.name, NameCapacity(rules), rules) &&
        opener.TryCandidate(table, found)) {
        found.origin = PaletteOrigin::DefaultPalette;
        return true;
    }
    return false;
}

PaletteLoad LoadPalette(const char* path, ColourTable& table) {
    PaletteFacts facts;
    return LoadPalette(path, table, facts);
}

PaletteLoad LoadPalette(const char* path, ColourTable& table, PaletteFacts& facts) {
    // The tail is taken as a value: the search shares no state, so pictures
    // may be decoded on several threads at once.
    const TailReading tail = ReadEelTail(path);
    unsigned byteCount = 0;
    facts = PaletteFacts{};
    if (tail.kind == ProbeUnreadable) facts.openError = tail.openError;
    if (!PaletteByteCount(tail, byteCount)) return PaletteUnusable;

    const OpenedFile file = OpenNamedFile(path);
    if (file.stream == nullptr) {
        facts.openError = file.error;
        return PaletteUnusable;
    }
    StreamBytes words(file.stream);
    std::size_t got = 0;
    ReadPaletteWords(tail, words, table, got);
    CloseNamedFile(file.stream);
    facts.colours = static_cast<unsigned>((got + 1) / 2);  // an odd last byte is half a colour, still used
    return PaletteLoaded;
}

void FindCompanionPalette(const char* imagePath, ColourTable& table, PaletteFound& found) {
    const NameRules& rules = BuildNameRules();
    found = PaletteFound{};  // nothing found yet, every name empty
    FileSystemOpener files;
    if (TryPaletteCandidates(imagePath, rules, files, table, found)) return;
    // A picture reached through a link is often kept with its palette
    // beside the file the link leads to.
    char target[kPathBufferSize];
    if (FollowLink(imagePath, target, NameCapacity(rules)) && TryPaletteCandidates(target, rules, files, table, found)) {
        found.besideLinkTarget = true;
        return;
    }
    found.name[0] = '\0';
}

void LoadCompanionPalette(const char* imagePath, ColourTable& table) {
    PaletteFound found;
    FindCompanionPalette(imagePath, table, found);
}
