#include "options.h"

#include <cstring>

#include "command_line.h"
#include "name_encoding.h"

const char kUsage[] =
    "usage: ecgconv [OPTIONS] FILE|FOLDER...\n"
    "Converts X680x0 ECG pictures to PNG (or BMP), coloured as the plug-in colours\n"
    "them: from the companion FILE.EPL, else default.epl in the same folder (any\n"
    "case of either), else black. A FOLDER converts every ECG picture in it, known\n"
    "by its tail whatever its name; other files in it are passed over, but one that\n"
    "cannot be read is named as a failure (it may be a picture). An archive (LZH,\n"
    "ZIP, 7z, tar) or an X680x0 disk image (XDF, HDM, DIM, ...) is a folder of its\n"
    "own: named, its top level is converted (all of it with -r); in a folder, -r\n"
    "goes into it. Its pictures go to DIR/ARCHIVE/INNER/NAME.png with -o, else into\n"
    "ARCHIVE.d beside it; palettes are found inside it by the same rules.\n"
    "  -o, --output-dir DIR    write into DIR (created if missing) instead of beside\n"
    "                          each input; with -r the folders' trees are mirrored\n"
    "  -O, --output FILE       write the one input to FILE, its format from its .png\n"
    "                          or .bmp ending (any other needs -f); - writes it to\n"
    "                          standard output (PNG unless -f), never a terminal\n"
    "  -r, --recursive         go into the subfolders of each FOLDER (not through\n"
    "                          links to folders)\n"
    "  -L, --follow            with -r, go through links to folders too (each\n"
    "                          folder still once)\n"
    "  -f, --format png|bmp    output format (default png), any case\n"
    "  -p, --palette FILE      colour every picture from FILE (an EPL palette or a raw\n"
    "                          512-byte dump of X680x0 colour words) instead\n"
    "  -g, --grey-if-no-palette  show a picture no palette colours as a grey ramp of\n"
    "                          its indices instead of black\n"
    "  -a, --pixel-aspect X:Y  stretch for pixels X wide and Y tall, 1 to 16 each\n"
    "                          (4:3 for a 512 x 512 picture shown on a 4:3 screen)\n"
    "  -s, --scale X:Y         repeat each pixel X times across and Y times down,\n"
    "                          1 to 16 each (after -a)\n"
    "      --thumbnail N       write a thumbnail instead: an RGB PNG within N x N\n"
    "                          pixels (1 to 4096), its aspect kept, each pixel the\n"
    "                          average of the picture's area it covers; a smaller\n"
    "                          picture keeps its size (not with -a, -s or BMP)\n"
    "      --force             replace outputs that already exist (never an input\n"
    "                          nor a palette that colours one)\n"
    "  -n, --no-clobber        pass over outputs that already exist without a word;\n"
    "                          the summary counts them, and they do not change the\n"
    "                          exit status\n"
    "      --keep-time         give each output its input's modification time\n"
    "      --utf8-names        write output names that are Shift-JIS bytes (names\n"
    "                          copied off X680x0 disks) as UTF-8; without it names\n"
    "                          stay as they are (not on Windows, whose names are\n"
    "                          text already)\n"
    "  -i, --info              print each picture's size and the palette file that\n"
    "                          colours it, and why one cannot be converted; write\n"
    "                          nothing\n"
    "  -q, --quiet             print errors only: no progress, results, warnings or\n"
    "                          summary; outputs left as they were are counted once\n"
    "  -v, --verbose           name each file of a folder passed over, and why (the\n"
    "                          summary counts them)\n"
    "  -h, --help              show this help\n"
    "  -V, --version           show the version\n"
    "Exit status: 0 all converted; 1 some input failed (the others are still\n"
    "converted); 2 bad command line, unusable --palette or output folder; 3 nothing\n"
    "failed but some outputs already existed and were left as they were (with -n:\n"
    "0); 4 a message could not be written (stdout or stderr failed). Interrupted\n"
    "by a signal, it removes the output being written, says how many were\n"
    "converted and how many not yet, and dies of that signal.\n";

namespace {

enum OptionId {
    kOutputDir, kOutput, kRecursive, kFormat, kPalette, kGrey, kAspect, kScale, kForce, kNoClobber, kKeepTime,
    kUtf8Names, kInfo, kQuiet, kFollow, kVerbose, kThumbnail
};

// As large as ecgthumb makes them: beyond any file manager's largest, and
// no thumbnail takes more than 48 MiB.
constexpr unsigned long kMaxThumbnail = 4096;

const OptionRow kOptions[] = {
    {kOutputDir, 'o', "output-dir", true},
    {kOutput, 'O', "output", true},
    {kRecursive, 'r', "recursive", false},
    {kFollow, 'L', "follow", false},
    {kFormat, 'f', "format", true},
    {kPalette, 'p', "palette", true},
    {kGrey, 'g', "grey-if-no-palette", false},
    {kAspect, 'a', "pixel-aspect", true},
    {kScale, 's', "scale", true},
    {kThumbnail, '\0', "thumbnail", true},
    {kForce, '\0', "force", false},
    {kNoClobber, 'n', "no-clobber", false},
    {kKeepTime, '\0', "keep-time", false},
    {kUtf8Names, '\0', "utf8-names", false},
    {kInfo, 'i', "info", false},
    {kQuiet, 'q', "quiet", false},
    {kVerbose, 'v', "verbose", false},
    {kHelpOption, 'h', "help", false},
    {kVersionOption, 'V', "version", false},
};

// The count comes from the array itself, so adding a row needs no change here.
const OptionTable kTable{kOptions, sizeof kOptions / sizeof kOptions[0], true};

// Only `a` is lowered, so `b` must be given in lower case: "PNG" equals "png", but nothing would
// ever equal a `b` of "PNG". Plain ASCII arithmetic keeps the result independent of the locale.
bool SameIgnoringCase(const std::string& a, const char* b) {
    if (a.size() != std::strlen(b)) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const char c = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
        if (c != b[i]) return false;
    }
    return true;
}

bool ParseThumbnailSize(const std::string& text, std::uint32_t& size) {
    if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    const unsigned long value = std::stoul(text);
    if (value < 1 || value > kMaxThumbnail) return false;
    size = static_cast<std::uint32_t>(value);
    return true;
}

// Stores the value of an option that takes one; a reason when unusable.
std::string TakeValue(const GivenOption& given, Options& options) {
    const std::string& value = given.value;
    if (value.empty()) return "empty value for " + given.written;
    switch (given.id) {
        case kOutputDir:
            options.outputFolder = value;
            break;
        case kOutput:
            options.outputFile = value;
            break;
        case kPalette:
            options.palettePath = value;
            break;
        case kFormat:
            if (!SameIgnoringCase(value, "png") && !SameIgnoringCase(value, "bmp")) {
                return "unknown format '" + value + "' (png or bmp)";
            }
            options.format = SameIgnoringCase(value, "bmp") ? OutputFormat::Bmp : OutputFormat::Png;
            break;
        case kAspect:
            options.correctAspect = true;
            if (!ParsePixelAspect(value, options.aspect)) {
                return "bad pixel aspect '" + value + "' (X:Y, 1 to 16 each)";
            }
            break;
        case kThumbnail:
            if (!ParseThumbnailSize(value, options.thumbnail)) {
                return "bad thumbnail size '" + value + "' (a whole number from 1 to 4096)";
            }
            break;
        default:
            if (!ParsePixelScale(value, options.scale)) return "bad scale '" + value + "' (X:Y, 1 to 16 each)";
            break;
    }
    return std::string();
}

// False is no error: it tells ParseOptions that the id belongs to an option with a value. Flags
// are only ever set to true, so repeating one changes nothing and none can be taken back later on
// the line.
bool SetFlag(int id, Options& options) {
    switch (id) {
        case kRecursive: options.recursive = true; return true;
        case kGrey: options.greyIfNoPalette = true; return true;
        case kForce: options.force = true; return true;
        case kNoClobber: options.noClobber = true; return true;
        case kKeepTime: options.keepTime = true; return true;
        case kUtf8Names: options.utf8Names = true; return true;
        case kInfo: options.infoOnly = true; return true;
        case kQuiet: options.quiet = true; return true;
        case kFollow: options.follow = true; return true;
        case kVerbose: options.verbose = true; return true;
        case kHelpOption: options.help = true; return true;
        case kVersionOption: options.version = true; return true;
        default: return false;
    }
}

bool EndsWith(const std::string& name, const char* ending) {
    const std::size_t length = std::strlen(ending);
    // The length is compared first, as the start given to substr would wrap for a name shorter
    // than the ending. For "out.PNG" and ".png", 7 - 4 = 3 leaves ".PNG", which matches. `ending`
    // must be lower case.
    return name.size() >= length && SameIgnoringCase(name.substr(name.size() - length), ending);
}

// A thumbnail is an RGB PNG of the picture as it is.
std::string CheckThumbnail(const Options& options) {
    if (options.thumbnail == 0 || options.help || options.version) return std::string();
    if (options.format == OutputFormat::Bmp) return "--thumbnail writes PNG, not BMP";
    if (options.correctAspect || options.scale.across != 1 || options.scale.down != 1) {
        return "--thumbnail excludes --pixel-aspect and --scale";
    }
    return std::string();
}

// What the options say together, once all are read.
std::string CheckCombination(Options& options, bool formatGiven) {
    // Comes before every other check, so "-h" alone is not refused for lack of inputs. A bad
    // option value has already ended the parse by then, help or not.
    if (options.help || options.version) return std::string();
    if (options.inputs.empty()) return "no input files";
    if (options.force && options.noClobber) return "--force and --no-clobber exclude each other";
    if (options.utf8Names && !NamesAreBytes()) return "--utf8-names is not needed here: names are text already";
    if (!options.outputFile.empty()) {
        if (!options.outputFolder.empty()) return "--output and --output-dir exclude each other";
        // Counts operands, not pictures: nothing is opened here, so a single folder passes this
        // check.
        if (options.inputs.size() != 1) return "--output names the output of one input, not of " +
                                               std::to_string(options.inputs.size());
        // An explicit -f outranks the ending: "-f bmp -O a.png" keeps Bmp. The name "-" has no
        // ending to judge, so without -f it keeps the default, Png.
        if (formatGiven || ToStandardOutput(options)) return std::string();
        // Never PNG bytes in a file whose name promises something else.
        if (EndsWith(options.outputFile, ".bmp")) options.format = OutputFormat::Bmp;
        else if (!EndsWith(options.outputFile, ".png")) {
            return "--output " + options.outputFile + ": ends neither in .png nor in .bmp (-f names the format)";
        }
    }
    return std::string();
}

}  // namespace

std::string ParseOptions(int argc, const char* const* argv, Options& options) {
    const CommandLine line = ReadCommandLine(argc, argv, kTable);
    if (!line.error.empty()) return line.error;
    for (const GivenOption& given : line.options) {
        if (SetFlag(given.id, options)) continue;
        const std::string error = TakeValue(given, options);
        if (!error.empty()) return error;
    }
    options.inputs = line.operands;
    const std::string error = CheckCombination(options, Given(line, kFormat));
    return error.empty() ? CheckThumbnail(options) : error;
}
