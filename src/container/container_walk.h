// One walk over a container's entries, the same for every host (the
// converter, the page): it reads each entry once, in the container's own
// order, and tells a visitor what each is, in one set of English words
// that every build shares.
//
// - A picture is a file whose tail says so, whatever its name (as on disk).
//   It is told with its bytes and with the palette the rules on disk give
//   it inside its container (container_palette.h): companion, then
//   default.epl, any ASCII case. A picture whose palette may still come
//   later in the container is held until it does or the container ends;
//   what is held is bounded (WalkLimits::heldBytes): past it, a picture is
//   read again after the pass (once more, in order), never dropped.
// - A file named like a palette (.EPL, any case) is gathered as it passes
//   (a palette is small) and told to Palette.
// - A file whose first bytes make it an archive or a disk image is a
//   container: entered (its bytes held up to kMostNestedBytes) when the
//   visitor says so and it lies in the container walked; one inside that,
//   or one too large to hold, is told to PassedOver with why.
// - An entry that cannot be read (its name, its size, encryption, a link,
//   a second entry of the same name) is told to Refused with why; damage
//   that stops a listing to Damaged, once, after the entries before it.
// - A file named .ECG whose tail is no picture's is told to NotPicture;
//   every other file to OtherFile, for a caller that passes over it.
// In a container whose files are opened by index cheaply (a disk image),
// its palettes are gathered first and every picture is told in the
// container's order; in an archive, a picture waits for its palette.
// The words for a palette of fewer than 256 colours are in
// eel/palette_words.h, shared with the hosts that read files on disk.
//
// Paths are those inside the container the event belongs to ('/' between
// folders, made safe by the container); Enter and Leave bracket a nested
// container's events. Sources given to a visitor are valid during the
// call only. The walk owns what it holds and frees it on every path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "container.h"
#include "decode/picture_source.h"
#include "eel/colour.h"
#include "eel/palette.h"

struct WalkedFile {
    const std::string& path;  // inside the container the event belongs to
    std::size_t index;        // its entry there
    std::uint64_t size;
    unsigned depth;           // 0: the container walked; 1: one inside it
};

// The palette of a picture inside its container. `found.origin` None: no
// candidate was usable, and `table` is all black. `found.name` (and
// `found.passedOver`, with passedOverError EIO) are entry paths.
struct WalkedPalette {
    ColourTable table{};
    PaletteFound found{};
    std::string passedOverWhy;  // why found.passedOver was not read, in the walk's words
};

class WalkVisitor {
public:
    virtual void Picture(const WalkedFile& file, PictureSource& bytes, const WalkedPalette& palette) = 0;
    virtual void Palette(const WalkedFile&, PictureSource&) {}
    virtual void NotPicture(const WalkedFile&) {}
    // Any other file read: no picture, palette or container.
    virtual void OtherFile(const WalkedFile&) {}
    virtual void Refused(const WalkedFile& file, const std::string& reason) = 0;
    // `atRefused`: the listing stopped at the entry Refused was just told
    // of (a cut entry), so the two are one loss.
    virtual void Damaged(const std::string& reason, unsigned depth, bool atRefused) = 0;
    // A container found as a file; true to walk into it (then its events,
    // then Leave). Asked only for one that would be entered.
    virtual bool Enter(const WalkedFile& file, ContainerKind kind) = 0;
    virtual void Leave(const WalkedFile&, ContainerKind) {}
    virtual void PassedOver(const WalkedFile& file, const std::string& reason) = 0;

protected:
    ~WalkVisitor() = default;
};

struct WalkLimits {
    ContainerLimits container{};
    // Pictures waiting for a palette that may come later: at most this
    // many bytes held at once.
    std::uint64_t heldBytes = std::uint64_t{256} << 20;
    // How deep containers are entered: 1, one inside the one walked.
    unsigned deepest = 1;
};

// Walks `container` (at depth 0), telling `visitor` of every entry.
void WalkContainer(Container& container, WalkVisitor& visitor, const WalkLimits& limits = {});
