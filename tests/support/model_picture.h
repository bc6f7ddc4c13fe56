// What a picture file should decode to under the POSIX build's rules, worked
// out from the files alone with the independent model (eel_model.h) and
// std::filesystem: no src/ code is linked or called (only the ColourTable
// type is shared), so a fault in the shared decode or palette search shows
// against it. The oracle of the Qt plug-in's tests; any native test program
// may use it.
//   Size:   the model's reading of the file's tail.
//   Pixels: row y gets the file's bytes from y * width on, the tail's
//           included, at most width of them; index 0 past the end.
//   Colours: the companion (the path with the extension after its last dot,
//           not a leading one, replaced by "EPL", or ".EPL" appended), else
//           "default.epl" in the companion's folder; each name as it is when
//           that is a regular file, else the first regular file of the
//           folder, in byte order, whose name matches it in any ASCII case.
//           A candidate that is an ECG picture is not usable. When the
//           picture is a symbolic link and neither is usable, the same two
//           for the file the link finally leads to.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "eel_model.h"

namespace model {

enum class PaletteFile { None, Companion, Default };

struct PaletteChoice {
    PaletteFile which = PaletteFile::None;
    bool besideLinkTarget = false;  // found for the file the link leads to
    std::filesystem::path file;     // the file used; empty for None
    ColourTable colours{};          // its colours; black for None
};

// The palette the decode should colour the picture at `picture` with.
PaletteChoice FindPalette(const std::filesystem::path& picture);

struct PictureFile {
    Bytes bytes;  // the whole file; empty when it cannot be read
    Tail tail;    // Kind::Image when it is a picture
    PaletteChoice palette;

    bool IsPicture() const { return tail.kind == Kind::Image; }
    // Pixel (x, y), top row first, by the rule above.
    std::uint8_t PixelAt(std::uint32_t x, std::uint32_t y) const {
        const std::uint64_t at = std::uint64_t{y} * tail.width + x;
        return at < bytes.size() ? bytes[static_cast<std::size_t>(at)] : 0;
    }
};

// Reads `path` as a picture; the palette is searched only for a picture.
PictureFile ReadPictureFile(const std::string& path);

}  // namespace model
