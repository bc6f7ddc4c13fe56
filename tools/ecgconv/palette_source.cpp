/*
 * Builds each candidate name in turn and takes the first that LoadPalette really loads, so a
 * companion that exists but is unusable gives way to the default; the colours are discarded.
 */
#include "palette_source.h"

#include "eel/lead_byte.h"
#include "eel/palette.h"
#include "eel/palette_path.h"

std::string FindPaletteSource(const std::string& imagePath) {
    char candidate[kPathBufferSize];
    ColourTable scratch{};
    if (ReplaceExtension(imagePath.c_str(), candidate, sizeof candidate, "EPL") &&
        LoadPalette(candidate, scratch) == PaletteLoaded) {
        return candidate;
    }
    if (MakeDefaultPaletteName(imagePath.c_str(), candidate, sizeof candidate, IsAnsiLeadByte) &&
        LoadPalette(candidate, scratch) == PaletteLoaded) {
        return candidate;
    }
    return std::string();
}
