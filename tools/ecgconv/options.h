// The converter's command line: what to convert, to which format and where,
// and the colour and aspect choices. Parsing only; nothing is opened here.
#pragma once

#include <string>
#include <vector>

#include "pixel_shape.h"

enum class OutputFormat { Png, Bmp };

struct Options {
    std::vector<std::string> inputs;
    std::string outputFolder;  // empty: beside each input
    OutputFormat format = OutputFormat::Png;
    std::string palettePath;   // empty: the palette the plug-in would find
    bool correctAspect = false;
    PixelAspect aspect;
    bool infoOnly = false;
    bool help = false;
};

extern const char kUsage[];

// Fills `options`; returns an empty string, or a one-line reason.
std::string ParseOptions(int argc, const char* const* argv, Options& options);
