// A picture's palette inside the container that holds it, by the rules on
// disk: its companion (the extension replaced by EPL), then default.epl in
// the same folder, each matched ignoring ASCII case on every build, as the
// X680x0's own names were; an exact match is taken first, else the first
// in byte order. A candidate entry that cannot be read (its problem) is
// passed over and named in `found.passedOver`.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "container.h"
#include "eel/colour.h"
#include "eel/palette.h"

// Fills `table` from the palette of entry `pictureIndex`; `found` says
// which entry (its path in `found.name`) or, origin None, that none was
// usable and the table is untouched.
void FindContainerPalette(Container& container, std::size_t pictureIndex, ColourTable& table, PaletteFound& found);

// The palettes of one container, gathered as its entries pass (a palette
// is small): every file named like one (.EPL, any case), its colours, or
// that it could not be read. A picture's palette is then found among them
// by the same rules, without reading the container again.
class GatheredPalettes {
public:
    // Entry `path`, read from `bytes`, or unreadable when null: then
    // `problem` says why, in the container's words.
    void Add(const std::string& path, ByteSource* bytes, const std::string& problem = std::string());
    // Whether `path` itself is gathered and usable: then it is the palette
    // of a picture whose companion it is, whatever comes later.
    bool Usable(const std::string& path) const;
    // As FindContainerPalette, among the palettes gathered so far; `why`,
    // when given, gets the problem of the one in `found.passedOver`.
    void Find(const std::string& picturePath, ColourTable& table, PaletteFound& found,
              std::string* why = nullptr) const;

private:
    struct Gathered {
        std::string path;
        bool usable = false;
        std::string problem;  // unreadable: why; "" for one read (a palette or not)
        unsigned colours = 0;
        ColourTable table{};
    };
    std::vector<Gathered> palettes_;
    // Each path with its ASCII letters in lower case, to its palettes_.
    std::multimap<std::string, std::size_t> byFolded_;
    friend class GatheredOpener;
};

// `name` with every ASCII capital in lower case: a key under which every
// name that matches it ignoring ASCII case is found.
std::string FoldedKey(const std::string& name);
