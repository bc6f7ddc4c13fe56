// Where one input's bytes come from while it is converted: its file, or
// the entry of a container the walk hands over with its bytes and the
// palette found for it inside that container. A picture in a file finds
// its palette beside it through the decode; the palette of one inside a
// container is named as messages name its entries.
#pragma once

#include <memory>

#include "container/container_walk.h"
#include "decode/held_file_source.h"
#include "input_list.h"
#include "picture_decode.h"

// A picture the container walk passes: its bytes and its palette, valid
// while it is converted.
struct GivenEntry {
    PictureSource& bytes;
    const WalkedPalette& palette;
};

class InputBytes {
public:
    // `given`: the entry's, for an input inside a container; else null.
    explicit InputBytes(const GivenEntry* given) : given_(given) {}

    // Gets the input's bytes ready.
    void Reach(const Input& input);

    PictureSource& Source();
    // The name the decode finds the palette for itself: null inside a
    // container, whose palette FindPalette gives.
    const char* PaletteName(const Input& input) const;
    void FindPalette(const Input& input, DecodedPicture& decoded);

private:
    const GivenEntry* given_;
    std::unique_ptr<HeldFileSource> file_;
};
