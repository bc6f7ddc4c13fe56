// The order in which a picture's palette is looked for, written once: its
// companion (the extension replaced by EPL), then "default.epl" in the
// companion's folder. Where a candidate name leads is the opener's: the
// build's file system (palette.cpp) or the entries of an archive or disk
// image (src/container/).
#pragma once

#include "colour.h"
#include "palette.h"
#include "platform/platform.h"

class PaletteOpener {
public:
    // Loads the candidate named in `found.name` into `table`: true when it
    // was used, and then `found.name` names the file used and
    // `found.colours` what it gave; false and the table untouched, when it
    // was not (the first one that is there but cannot be read may be kept
    // in `found.passedOver`).
    virtual bool TryCandidate(ColourTable& table, PaletteFound& found) = 0;

protected:
    ~PaletteOpener() = default;
};

// The candidates for `imagePath`, named under `rules` into `found.name`,
// until `opener` uses one: true with `found.origin` set, or false.
bool TryPaletteCandidates(const char* imagePath, const NameRules& rules, PaletteOpener& opener, ColourTable& table,
                          PaletteFound& found);
