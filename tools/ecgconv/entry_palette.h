// The palette of a picture inside an archive or a disk image, found by the
// rules on disk, inside the same container: the companion (the same folder,
// the picture's name with its extension replaced by EPL, matched ignoring
// ASCII case), else default.epl in the same folder (ignoring case); the
// first usable one in the container's order colours it. An ECG picture is
// no palette; an empty file is one (all black).
#pragma once

#include <cstddef>
#include <string>

#include "container/container.h"
#include "eel/colour.h"
#include "eel/palette.h"

// Fills `table` and `found` for entry `picture`; `shownContainer` is how
// messages name the container, for `found.name`. Leaves both as they are
// (origin None) when no palette is usable.
void FindEntryPalette(Container& container, std::size_t picture, const std::string& shownContainer,
                      ColourTable& table, PaletteFound& found);
