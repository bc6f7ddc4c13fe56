// The converter's command line: what to convert, to which format and where,
// and the colour and pixel-shape choices. Parsing only; nothing is opened
// here. The options are a table for the tools' one parser (command_line.h):
// "-oDIR", "--output-dir=DIR", bundled short options, unique prefixes of
// long ones, "--" ending them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pixel_shape.h"

enum class OutputFormat { Png, Bmp };

struct Options {
    std::vector<std::string> inputs;  // files and folders, as given
    std::string outputFolder;  // empty: beside each input
    std::string outputFile;    // one input written to exactly this name; "-": standard output
    OutputFormat format = OutputFormat::Png;
    std::string palettePath;   // empty: the palette the plug-in would find
    bool correctAspect = false;
    PixelAspect aspect;
    PixelScale scale;          // 1:1 unless --scale
    std::uint32_t thumbnail = 0;  // --thumbnail N: an RGB PNG within N x N instead; 0: the picture
    bool recursive = false;
    bool follow = false;       // -r goes through links to folders too
    bool greyIfNoPalette = false;
    bool force = false;        // replace outputs that already exist
    bool noClobber = false;    // pass over existing outputs quietly, counted
    bool keepTime = false;     // each output gets its input's modification time
    bool utf8Names = false;    // Shift-JIS output names written as UTF-8
    bool quiet = false;
    bool verbose = false;      // name each file passed over
    bool infoOnly = false;
    bool help = false;
    bool version = false;
};

extern const char kUsage[];

// Whether the one picture goes to standard output (-O -).
inline bool ToStandardOutput(const Options& options) { return options.outputFile == "-"; }

// Fills `options`; returns an empty string, or a one-line reason.
std::string ParseOptions(int argc, const char* const* argv, Options& options);
