#include "options.h"

const char kUsage[] =
    "usage: ecgconv [OPTIONS] FILE...\n"
    "Converts X680x0 ECG pictures to PNG (or BMP), coloured as the plug-in colours\n"
    "them: from the companion FILE.EPL, else default.epl in the same folder, else black.\n"
    "  -o, --output-dir DIR    write into DIR (created if missing) instead of beside each input\n"
    "  -f, --format png|bmp    output format (default png)\n"
    "  -p, --palette FILE      colour every picture from FILE (an EPL palette or a raw\n"
    "                          512-byte dump of X680x0 colour words) instead\n"
    "  -a, --pixel-aspect X:Y  stretch for pixels X wide and Y tall, 1 to 16 each\n"
    "                          (4:3 for a 512 x 512 picture shown on a 4:3 screen); off by default\n"
    "  -i, --info              print each picture's size and palette file; write nothing\n"
    "  -h, --help              show this help\n"
    "Exit status: 0 all converted, 1 some file failed (the others are still\n"
    "converted), 2 bad command line or unusable --palette.\n";

namespace {

bool Is(const std::string& arg, const char* shortName, const char* longName) {
    return arg == shortName || arg == longName;
}

bool TakesValue(const std::string& arg) {
    return Is(arg, "-o", "--output-dir") || Is(arg, "-f", "--format") || Is(arg, "-p", "--palette") ||
           Is(arg, "-a", "--pixel-aspect");
}

// Stores the value of option `name`; returns a reason when it is unusable.
std::string TakeValue(const std::string& name, const std::string& value, Options& options) {
    if (value.empty()) return "empty value for " + name;
    if (Is(name, "-o", "--output-dir")) {
        options.outputFolder = value;
    } else if (Is(name, "-p", "--palette")) {
        options.palettePath = value;
    } else if (Is(name, "-f", "--format")) {
        if (value != "png" && value != "bmp") return "unknown format '" + value + "' (png or bmp)";
        options.format = value == "bmp" ? OutputFormat::Bmp : OutputFormat::Png;
    } else {
        options.correctAspect = true;
        if (!ParsePixelAspect(value, options.aspect)) {
            return "bad pixel aspect '" + value + "' (X:Y, 1 to 16 each)";
        }
    }
    return std::string();
}

}  // namespace

std::string ParseOptions(int argc, const char* const* argv, Options& options) {
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        std::string error;
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
            options.inputs.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (TakesValue(arg)) {
            if (i + 1 >= argc) return "missing value for " + arg;
            error = TakeValue(arg, argv[++i], options);
        } else if (Is(arg, "-i", "--info")) {
            options.infoOnly = true;
        } else if (Is(arg, "-h", "--help")) {
            options.help = true;
        } else {
            error = "unknown option '" + arg + "'";
        }
        if (!error.empty()) return error;
    }
    if (options.inputs.empty() && !options.help) return "no input files";
    return std::string();
}
