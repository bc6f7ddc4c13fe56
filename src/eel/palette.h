// Fills a picture's colour table from a palette file: an EEL palette (".EPL"
// tail) or a raw dump of 256 big-endian X680x0 colour words. A table is only
// ever written whole; entries a file does not supply are black.
#pragma once

#include "colour.h"

// Paths built here live in a buffer of this size, the Windows MAX_PATH.
constexpr unsigned kPathBufferSize = 260;

// The most a palette contributes: 256 colour words.
constexpr unsigned kPaletteBytes = 512;

enum PaletteLoad : int {
    PaletteLoaded = 0,
    PaletteUnusable = 1,  // unreadable, or an ECG picture; the table is untouched
};

// Reads the palette at `path` into `table`.
PaletteLoad LoadPalette(const char* path, ColourTable& table);

// Tries the companion of `imagePath` (extension "EPL"), then "default.epl"
// in the companion's folder. A candidate whose name does not fit in
// kPathBufferSize bytes is passed over. When neither is usable the table
// stays as it was.
void LoadCompanionPalette(const char* imagePath, ColourTable& table);
