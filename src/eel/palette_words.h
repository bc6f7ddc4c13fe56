// Every host's words for a palette that gives fewer than 256 colours,
// written after the palette's name: "holds N of 256 colours; the rest are
// black"; of an empty one, that all are black and that default.epl is not
// used in its place (the empty file is still the palette).
#pragma once

#include <string>

std::string ShortPaletteWords(unsigned colours);
