// One picture as the command line asks for it: its tail read and its
// palette found, then its output claimed (never an input of the call nor
// the palette that colours one, never written twice, an existing one left
// alone unless --force, quietly with --no-clobber), and only then, for an
// output that is to be written, its pixels read, recoloured, reshaped and
// written, to a file or to standard output: a kept output costs the tail
// alone. Every problem is one line naming the file, an unusable output
// folder once; a failed conversion leaves no output behind. A picture
// inside a container is read from the container held open in the run,
// and coloured from a palette inside it.
#pragma once

#include <memory>
#include <set>
#include <string>

#include "eel/colour.h"
#include "file_system.h"
#include "input_list.h"
#include "messages.h"
#include "opened_container.h"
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
    // The container whose pictures are being converted, open while they
    // come one after the other.
    std::unique_ptr<OpenedContainer> container{};
};

// Fills `table` from a --palette file; false (reported) when it is unusable.
bool LoadGivenPalette(const std::string& path, ColourTable& table, Messages& messages);

// Converts, or with --info describes, one picture, and counts the outcome.
void ConvertPicture(const Input& input, ConversionRun& run);
