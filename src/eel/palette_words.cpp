#include "palette_words.h"

std::string ShortPaletteWords(unsigned colours) {
    if (colours == 0) return "holds 0 of 256 colours; all are black (default.epl is not used in its place)";
    return "holds " + std::to_string(colours) + " of 256 colours; the rest are black";
}
