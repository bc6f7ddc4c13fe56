// Names the palette file the decode took its colours from, by trying the
// same candidates in the same order with the same functions as the decode:
// the companion (extension "EPL"), then "default.epl" beside it.
#pragma once

#include <string>

// The path of the palette used, or an empty string when neither candidate
// was usable and the colours are black.
std::string FindPaletteSource(const std::string& imagePath);
