// How a palette file's bytes become a colour table, once for every source:
// an EEL palette (".EPL" tail) gives its width x height colour words,
// capped at 256; any other file (a raw dump, or one shorter than a tail)
// gives its first 512 bytes as 256 big-endian X680x0 colour words; an ECG
// picture is no palette. Words a file does not deliver are black.
#pragma once

#include <cstddef>
#include <cstdint>

#include "byte_source.h"
#include "colour.h"
#include "probe.h"

// The most a palette contributes: 256 colour words.
constexpr unsigned kPaletteBytes = 512;

// Whether a file with this tail is a palette at all and, when it is, how
// many bytes from its start hold colour words (at most kPaletteBytes).
bool PaletteByteCount(const TailReading& tail, unsigned& byteCount);

// Fills the whole table from the first `size` bytes of colour words
// (at most kPaletteBytes are used; the rest of the table is black).
void ExpandPaletteWords(const std::uint8_t* words, std::size_t size, ColourTable& table);

// The colour words of a file whose tail is `tail`, read from the start of
// `words`: true, the table filled and `bytesRead` the bytes of words it
// got, or false and the table untouched when the tail says it is no palette.
bool ReadPaletteWords(const TailReading& tail, ByteSource& words, ColourTable& table, std::size_t& bytesRead);

// A palette file held in memory (the browser's build): true and the table
// filled, or false and the table untouched when the bytes are no palette.
bool PaletteFromBytes(const std::uint8_t* bytes, std::size_t size, ColourTable& table);
