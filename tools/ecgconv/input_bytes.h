// Where one input's bytes come from while it is converted: its file, or
// its entry in the container held open for the pictures that come from it
// one after the other (opened when the first of them comes). A picture in
// a file finds its palette beside it through the decode; one inside a
// container, inside that container, named as messages name its entries.
#pragma once

#include <memory>

#include "container/container.h"
#include "decode/held_file_source.h"
#include "input_list.h"
#include "messages.h"
#include "opened_container.h"
#include "picture_decode.h"

class InputBytes {
public:
    // `open`: the container held open across inputs, replaced when an
    // input of another comes.
    InputBytes(std::unique_ptr<OpenedContainer>& open, Messages& messages) : open_(open), messages_(messages) {}

    // False, said, when the input cannot be reached.
    bool Reach(const Input& input);

    PictureSource& Source();
    // The name the decode finds the palette for itself: null inside a
    // container, whose palette FindPalette finds.
    const char* PaletteName(const Input& input) const;
    void FindPalette(const Input& input, DecodedPicture& decoded);

private:
    std::unique_ptr<OpenedContainer>& open_;
    Messages& messages_;
    std::unique_ptr<HeldFileSource> file_;
    std::unique_ptr<EntrySource> entry_;
};
