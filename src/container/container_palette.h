// A picture's palette inside the container that holds it, by the rules on
// disk: its companion (the extension replaced by EPL), then default.epl in
// the same folder, each matched ignoring ASCII case on every build, as the
// X680x0's own names were; an exact match is taken first, else the first
// in byte order. A candidate entry that cannot be read (its problem) is
// passed over and named in `found.passedOver`.
#pragma once

#include <cstddef>

#include "container.h"
#include "eel/colour.h"
#include "eel/palette.h"

// Fills `table` from the palette of entry `pictureIndex`; `found` says
// which entry (its path in `found.name`) or, origin None, that none was
// usable and the table is untouched.
void FindContainerPalette(Container& container, std::size_t pictureIndex, ColourTable& table, PaletteFound& found);
