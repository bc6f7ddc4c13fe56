#include "input_bytes.h"

#include <cstring>

#include "entry_names.h"
#include "path_text.h"

namespace {

// An entry's path in `name` made the name messages give it: its
// container's name, then its path as shown.
void ShownInside(const ContainerPlace& place, char (&name)[kPathBufferSize]) {
    const std::string shown = JoinPath(place.shown, NameOfEntry(name, false).shown);
    const std::size_t length = shown.size() < kPathBufferSize ? shown.size() : kPathBufferSize - 1;
    std::memcpy(name, shown.data(), length);
    name[length] = '\0';
}

}  // namespace

void InputBytes::Reach(const Input& input) {
    if (given_ == nullptr) file_.reset(new HeldFileSource(input.path.c_str()));
}

PictureSource& InputBytes::Source() {
    if (given_ != nullptr) return given_->bytes;
    return *file_;
}

const char* InputBytes::PaletteName(const Input& input) const {
    return given_ == nullptr ? input.path.c_str() : nullptr;
}

void InputBytes::FindPalette(const Input& input, DecodedPicture& decoded) {
    if (given_ == nullptr || decoded.status != PictureStatus::Decoded) return;
    PaletteFound& found = decoded.picture.palette;
    found = given_->palette.found;
    if (found.origin != PaletteOrigin::None) decoded.picture.colours = given_->palette.table;
    if (found.origin != PaletteOrigin::None) ShownInside(*input.container, found.name);
    if (found.passedOverError != 0) ShownInside(*input.container, found.passedOver);
}
