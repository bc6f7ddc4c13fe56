// One conversion as the command line asks for it: decode, recolour, stretch,
// write. Each problem is reported as one line on stderr naming the file, and
// a failed conversion leaves no output file behind.
#pragma once

#include <set>
#include <string>

#include "eel/colour.h"
#include "options.h"

struct ConversionRun {
    const Options& options;
    const ColourTable* givenPalette;  // nullptr: the palette the decode found
    std::set<std::string> outputs;    // written in this call; never written twice
};

// Where `input` is written: its name with the format's extension, in the
// output folder or beside the input.
std::string OutputPathFor(const std::string& input, const Options& options);

// Fills `table` from a --palette file; false (reported) when it is unusable.
bool LoadGivenPalette(const std::string& path, ColourTable& table);

// Creates the output folder when missing; false (reported) when it cannot.
bool MakeOutputFolder(const std::string& folder);

// Converts, or with --info describes, one picture; false when it failed.
bool ConvertFile(const std::string& input, ConversionRun& run);
