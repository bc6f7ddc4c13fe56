// ecgconv: converts X680x0 ECG pictures to PNG or BMP with the plug-in's own
// decode, so each output matches what the plug-in hands its host.
#include <cstdio>

#include "convert.h"
#include "options.h"

int main(int argc, char** argv) {
    Options options;
    const std::string error = ParseOptions(argc, argv, options);
    if (!error.empty()) {
        std::fprintf(stderr, "ecgconv: %s (ecgconv --help shows the usage)\n", error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(kUsage, stdout);
        return 0;
    }

    ColourTable given{};
    if (!options.palettePath.empty() && !LoadGivenPalette(options.palettePath, given)) return 2;
    if (!options.outputFolder.empty() && !options.infoOnly && !MakeOutputFolder(options.outputFolder)) return 2;

    ConversionRun run{options, options.palettePath.empty() ? nullptr : &given, {}};
    bool allConverted = true;
    for (const std::string& input : options.inputs) allConverted = ConvertFile(input, run) && allConverted;
    return allConverted ? 0 : 1;
}
