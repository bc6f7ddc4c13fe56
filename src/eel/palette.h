// Fills a picture's colour table from a palette file: an EEL palette (".EPL"
// tail) or a raw dump of 256 big-endian X680x0 colour words. A table is only
// ever written whole; entries a file does not supply are black. Which names
// are tried, and which file a name opens, follow the build's NameRules.
#pragma once

#include <cstddef>

#include "colour.h"
#include "palette_bytes.h"

// Room for a built name under any build's rules: the POSIX PATH_MAX. The
// rules may allow less (the Windows MAX_PATH, 260 bytes with the NUL).
constexpr std::size_t kPathBufferSize = 4096;

enum PaletteLoad : int {
    PaletteLoaded = 0,
    PaletteUnusable = 1,  // unreadable, or an ECG picture; the table is untouched
};

enum class PaletteOrigin {
    None,            // no candidate was usable; the table is as it was
    Companion,       // the picture's name with the extension "EPL"
    DefaultPalette,  // "default.epl" in the companion's folder
};

// What one LoadPalette met, for callers that tell their users.
struct PaletteFacts {
    int openError = 0;     // unusable because it could not be opened: the errno value
    unsigned colours = 0;  // loaded: the entries the file's bytes gave (the rest are black)
};

// Which file coloured a picture, so that no caller repeats the search.
struct PaletteFound {
    PaletteOrigin origin = PaletteOrigin::None;
    bool besideLinkTarget = false;  // found for the file the picture's link leads to
    unsigned colours = 0;           // entries the file used gave; the rest are black
    // The first candidate passed over because it could not be opened for a
    // reason other than ENOENT, with that errno value (0: none): it may be
    // there and unreadable.
    int passedOverError = 0;
    char passedOver[kPathBufferSize];
    char name[kPathBufferSize];     // the file used; "" for None
};

// Reads the palette at `path` into `table`; the second form also says why
// it was unusable or how many colours it gave.
PaletteLoad LoadPalette(const char* path, ColourTable& table);
PaletteLoad LoadPalette(const char* path, ColourTable& table, PaletteFacts& facts);

// Tries the companion of `imagePath`, then "default.epl" in the companion's
// folder; when `imagePath` is a symbolic link and neither is usable, the
// same two for the file it leads to. A candidate whose name the rules do not
// allow (too long) is passed over. When none is usable the table stays as it
// was and `found.origin` is None.
void FindCompanionPalette(const char* imagePath, ColourTable& table, PaletteFound& found);

// FindCompanionPalette, forgetting which file it was.
void LoadCompanionPalette(const char* imagePath, ColourTable& table);
