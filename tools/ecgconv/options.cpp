#include "options.h"

#include <getopt.h>

#include <cstring>

const char kUsage[] =
    "usage: ecgconv [OPTIONS] FILE|FOLDER...\n"
    "Converts X680x0 ECG pictures to PNG (or BMP), coloured as the plug-in colours\n"
    "them: from the companion FILE.EPL, else default.epl in the same folder (any\n"
    "case of either), else black. A FOLDER converts every ECG picture in it, known\n"
    "by its tail whatever its name; other files in it are passed over.\n"
    "  -o, --output-dir DIR    write into DIR (created if missing) instead of beside\n"
    "                          each input; with -r the folders' trees are mirrored\n"
    "  -O, --output FILE       write the one input to FILE (format from its .bmp or\n"
    "                          .png ending unless -f is given)\n"
    "  -r, --recursive         go into the subfolders of each FOLDER\n"
    "  -f, --format png|bmp    output format (default png), any case\n"
    "  -p, --palette FILE      colour every picture from FILE (an EPL palette or a raw\n"
    "                          512-byte dump of X680x0 colour words) instead\n"
    "  -g, --grey-if-no-palette  show a picture no palette colours as a grey ramp of\n"
    "                          its indices instead of black\n"
    "  -a, --pixel-aspect X:Y  stretch for pixels X wide and Y tall, 1 to 16 each\n"
    "                          (4:3 for a 512 x 512 picture shown on a 4:3 screen)\n"
    "  -s, --scale X:Y         repeat each pixel X times across and Y times down,\n"
    "                          1 to 16 each (after -a)\n"
    "      --force             replace outputs that already exist (never an input)\n"
    "  -i, --info              print each picture's size and the palette file that\n"
    "                          colours it; write nothing\n"
    "  -q, --quiet             print errors only: no progress, results, warnings or\n"
    "                          summary\n"
    "  -h, --help              show this help\n"
    "  -V, --version           show the version\n"
    "Exit status: 0 all converted; 1 some input failed (the others are still\n"
    "converted); 2 bad command line, unusable --palette or output folder; 3 nothing\n"
    "failed but some outputs already existed and were left as they were; 4 a\n"
    "message could not be written (stdout or stderr failed). Interrupted by a\n"
    "signal, it removes the output being written and dies of that signal.\n";

namespace {

constexpr int kForce = 256;  // long-only option

const option kLongOptions[] = {
    {"output-dir", required_argument, nullptr, 'o'},
    {"output", required_argument, nullptr, 'O'},
    {"recursive", no_argument, nullptr, 'r'},
    {"format", required_argument, nullptr, 'f'},
    {"palette", required_argument, nullptr, 'p'},
    {"grey-if-no-palette", no_argument, nullptr, 'g'},
    {"pixel-aspect", required_argument, nullptr, 'a'},
    {"scale", required_argument, nullptr, 's'},
    {"force", no_argument, nullptr, kForce},
    {"info", no_argument, nullptr, 'i'},
    {"quiet", no_argument, nullptr, 'q'},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};

// Leading ':' reports a missing value as ':' rather than '?'.
const char kShortOptions[] = ":o:O:rf:p:ga:s:iqhV";

bool SameIgnoringCase(const std::string& a, const char* b) {
    if (a.size() != std::strlen(b)) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const char c = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
        if (c != b[i]) return false;
    }
    return true;
}

// The option as written ("--output-dir" without "=...", or "-o").
std::string Written(const char* argument, int shortName) {
    if (argument != nullptr && std::strncmp(argument, "--", 2) == 0) {
        return std::string(argument, std::strcspn(argument, "="));
    }
    return std::string("-") + static_cast<char>(shortName);
}

// Why getopt_long refused the argument it returned '?' for.
std::string Refusal(const char* argument, int shortName) {
    const bool isLong = argument != nullptr && std::strncmp(argument, "--", 2) == 0;
    if (shortName != 0 && !isLong) return "unknown option '-" + std::string(1, static_cast<char>(shortName)) + "'";
    if (!isLong) return "unknown option";
    const std::string name = Written(argument, 0).substr(2);
    std::string matches;
    int count = 0;
    for (const option* o = kLongOptions; o->name != nullptr; ++o) {
        if (name == o->name) return "option '--" + name + "' takes no value";
        if (std::strncmp(o->name, name.c_str(), name.size()) != 0) continue;
        matches += std::string(count++ == 0 ? "--" : " or --") + o->name;
    }
    if (count > 1) return "ambiguous option '--" + name + "' (" + matches + ")";
    return "unknown option '--" + name + "'";
}

// Stores the value of option `name`; returns a reason when it is unusable.
std::string TakeValue(int name, const std::string& written, const std::string& value, Options& options) {
    if (value.empty()) return "empty value for " + written;
    switch (name) {
        case 'o':
            options.outputFolder = value;
            break;
        case 'O':
            options.outputFile = value;
            break;
        case 'p':
            options.palettePath = value;
            break;
        case 'f':
            if (!SameIgnoringCase(value, "png") && !SameIgnoringCase(value, "bmp")) {
                return "unknown format '" + value + "' (png or bmp)";
            }
            options.format = SameIgnoringCase(value, "bmp") ? OutputFormat::Bmp : OutputFormat::Png;
            break;
        case 'a':
            options.correctAspect = true;
            if (!ParsePixelAspect(value, options.aspect)) {
                return "bad pixel aspect '" + value + "' (X:Y, 1 to 16 each)";
            }
            break;
        default:
            if (!ParsePixelScale(value, options.scale)) return "bad scale '" + value + "' (X:Y, 1 to 16 each)";
            break;
    }
    return std::string();
}

bool SetFlag(int name, Options& options) {
    switch (name) {
        case 'r': options.recursive = true; return true;
        case 'g': options.greyIfNoPalette = true; return true;
        case kForce: options.force = true; return true;
        case 'i': options.infoOnly = true; return true;
        case 'q': options.quiet = true; return true;
        case 'h': options.help = true; return true;
        case 'V': options.version = true; return true;
        default: return false;
    }
}

bool EndsWithBmp(const std::string& name) {
    return name.size() >= 4 && SameIgnoringCase(name.substr(name.size() - 4), ".bmp");
}

// What the options say together, once all are read.
std::string CheckCombination(Options& options, bool formatGiven) {
    if (options.help || options.version) return std::string();
    if (options.inputs.empty()) return "no input files";
    if (!options.outputFile.empty()) {
        if (!options.outputFolder.empty()) return "--output and --output-dir exclude each other";
        if (options.inputs.size() != 1) return "--output names the output of one input, not of " +
                                               std::to_string(options.inputs.size());
        if (!formatGiven && EndsWithBmp(options.outputFile)) options.format = OutputFormat::Bmp;
    }
    return std::string();
}

}  // namespace

std::string ParseOptions(int argc, const char* const* argv, Options& options) {
    // getopt_long reorders the array it is given; it gets a copy.
    std::vector<char*> arguments;
    for (int i = 0; i < argc; ++i) arguments.push_back(const_cast<char*>(argv[i]));
    arguments.push_back(nullptr);
    opterr = 0;
    optind = 0;  // start afresh, also on a second call
    bool formatGiven = false;
    for (;;) {
        int longIndex = -1;
        const int name = getopt_long(argc, arguments.data(), kShortOptions, kLongOptions, &longIndex);
        if (name == -1) break;
        // After a refusal the argument just passed over is the option itself.
        const char* argument = optind > 0 && optind <= argc ? arguments[static_cast<std::size_t>(optind - 1)] : nullptr;
        if (name == '?') return Refusal(argument, optopt);
        if (name == ':') return "missing value for " + Written(argument, optopt);
        if (SetFlag(name, options)) continue;
        formatGiven = formatGiven || name == 'f';
        const std::string written = longIndex >= 0 ? std::string("--") + kLongOptions[longIndex].name
                                                   : std::string("-") + static_cast<char>(name);
        const std::string error = TakeValue(name, written, optarg, options);
        if (!error.empty()) return error;
    }
    for (int i = optind; i < argc; ++i) options.inputs.emplace_back(arguments[static_cast<std::size_t>(i)]);
    return CheckCombination(options, formatGiven);
}
