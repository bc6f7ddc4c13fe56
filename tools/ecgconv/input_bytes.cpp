#include "input_bytes.h"

#include <cstring>

#include "container/container_palette.h"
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

bool InputBytes::Reach(const Input& input) {
    if (input.container == nullptr) {
        file_.reset(new HeldFileSource(input.path.c_str()));
        return true;
    }
    if (open_ == nullptr || &open_->Place() != input.container.get()) {
        open_.reset();
        std::string problem;
        open_ = OpenedContainer::Open(input.container, problem);
        if (open_ == nullptr) {
            const std::string why = problem.empty() ? "is no longer an archive or disk image" : problem;
            // `why` may say "cannot open: ..." itself: the container is named before it.
            messages_.Error(input.path, input.container->shown + ": " + why);
            return false;
        }
    }
    Container& container = open_->Get();
    const std::vector<ContainerEntry>& entries = container.Entries();
    if (input.entry < entries.size() && entries[input.entry].path == input.inner) {
        entry_ = container.OpenFile(input.entry);
    }
    if (entry_ == nullptr) {
        messages_.Error(input.path, "cannot open: " + input.container->shown + " changed since it was read");
        return false;
    }
    return true;
}

PictureSource& InputBytes::Source() {
    if (entry_ != nullptr) return *entry_;
    return *file_;
}

const char* InputBytes::PaletteName(const Input& input) const {
    return input.container == nullptr ? input.path.c_str() : nullptr;
}

void InputBytes::FindPalette(const Input& input, DecodedPicture& decoded) {
    if (entry_ == nullptr || decoded.status != PictureStatus::Decoded) return;
    PaletteFound& found = decoded.picture.palette;
    FindContainerPalette(open_->Get(), input.entry, decoded.picture.colours, found);
    if (found.origin != PaletteOrigin::None) ShownInside(*input.container, found.name);
    if (found.passedOverError != 0) ShownInside(*input.container, found.passedOver);
}
