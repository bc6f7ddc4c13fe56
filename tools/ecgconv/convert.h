// One picture as the command line asks for it: its tail read and its
// palette found, then its output claimed (never an input of the call nor
// the palette that colours one, never written twice, an existing one left
// alone unless --force, quietly with --no-clobber), and only then, for an
// output that is to be written, its pixels read, recoloured, reshaped and
// written, to a file or to standard output: a kept output costs the tail
// alone. Every problem is one line naming the file, an unusable output
// folder once; a failed conversion leaves no output behind. A picture
// inside a container comes with its bytes and the palette found inside
// it, as the container walk passes it (container_pictures.h).
#pragma once

#include <memory>
#include <set>
#include <string>

#include "eel/colour.h"
#include "file_system.h"
#include "input_bytes.h"
#include "input_list.h"
#include "messages.h"
#include "options.h"
#include "output_guard.h"

struct ConversionRun {
    const Options& options;
    const ColourTable* givenPalette;  // nullptr: the palette the decode found
    OutputGuard& guard;               // the inputs, and the outputs so far
    Messages& messages;
    Tally tally{};
    std::set<std::string> unusableFolders;  // said once each
    std::set<std::string> shortPalettes{};  // palettes of fewer than 256 colours, said once each
    std::string folderMade{};  // the output folder last made or found
    // Pictures of containers taken (name and output, NUL between): one
    // asked for twice is converted once.
    std::set<std::string> taken{};
    std::size_t shiftJisNames = 0;  // ... whose names are Shift-JIS bytes
    // The progress line's count: done so far of all known so far (the
    // pictures of a container are known as it is walked).
    std::size_t progressDone = 0;
    std::size_t progressTotal = 0;
};

// Fills `table` from a --palette file; false (reported) when it is unusable.
bool LoadGivenPalette(const std::string& path, ColourTable& table, Messages& messages);

// Converts, or with --info describes, one picture, and counts the outcome;
// `given`: its bytes and palette when it lies inside a container.
void ConvertPicture(const Input& input, ConversionRun& run, const GivenEntry* given = nullptr);
