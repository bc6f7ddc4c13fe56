// ecgsample: writes the test card as an ECG picture with its EPL palette,
// NAME.ECG and NAME.EPL, into a folder. Like the converter, it never
// replaces a file that is there unless --force is given.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "command_line.h"
#include "exit_status.h"
#include "eel_file.h"
#include "file_system.h"
#include "test_card.h"

namespace {

constexpr char kUsage[] =
    "usage: ecgsample [--size WxH] [--name NAME] [--force] [FOLDER]\n"
    "Writes a test card (colour bars, ramps, checkerboard, hue disc, colour cube)\n"
    "as FOLDER/NAME.ECG with its palette FOLDER/NAME.EPL.\n"
    "  --size WxH     picture size, 1 to 65535 each (default 256x256)\n"
    "  --name NAME    file name without extension (default TESTCARD)\n"
    "  --force        replace NAME.ECG and NAME.EPL when they exist (else neither\n"
    "                 is written)\n"
    "  FOLDER         where to write, created if missing (default: the current folder)\n"
    "  -h, --help     show this help\n"
    "  -V, --version  show the version\n"
    "Exit status: 0 written, 1 a file could not be written or already exists,\n"
    "2 bad arguments, 4 written but stdout could not name them.\n";

// What holds when the command line says nothing; Problem overwrites the fields it finds options or
// a folder for.
struct Request {
    std::uint16_t width = 256;
    std::uint16_t height = 256;
    std::string name = "TESTCARD";
    std::string folder = ".";
    bool force = false;
};

// One side of --size: "" when it is a number from 1 to 65535, else why not.
std::string ParseDimension(const std::string& text, const char* side, std::uint16_t& value) {
    // Only digits get past this, because strtoul by itself would also take leading spaces and a
    // sign, and stop quietly at the first other character.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) {
        return "the " + std::string(side) + " '" + text + "' is not a number";
    }
    // strtoul reports overflow through errno and doesn't clear it on success, so a leftover value
    // would refuse a good number.
    errno = 0;
    const unsigned long number = std::strtoul(text.c_str(), nullptr, 10);
    if (errno != 0 || number < 1 || number > 65535) {
        return "the " + std::string(side) + " " + text + " is not 1 to 65535";
    }
    value = static_cast<std::uint16_t>(number);
    return std::string();
}

// "" when `text` is WxH, each 1 to 65535; else why it is a bad size.
std::string ParseSize(const std::string& text, Request& request) {
    // The split is at the first small 'x': "320x200" gives 320 and 200, while "320x200x2" leaves
    // "200x2" as the height, which is refused as not a number. "x200" fails on its empty width.
    const std::size_t cross = text.find('x');
    if (cross == std::string::npos) return "bad size '" + text + "': not WxH";
    std::string problem = ParseDimension(text.substr(0, cross), "width", request.width);
    if (problem.empty()) problem = ParseDimension(text.substr(cross + 1), "height", request.height);
    return problem.empty() ? problem : "bad size '" + text + "': " + problem;
}

// These share kOptions with kHelpOption and kVersionOption, so their values must stay different
// from those two.
enum OptionId { kSize, kName, kForce };

const OptionRow kOptions[] = {
    {kSize, '\0', "size", true},
    {kName, '\0', "name", true},
    {kForce, '\0', "force", false},
    {kHelpOption, 'h', "help", false},
    {kVersionOption, 'V', "version", false},
};

const OptionTable kTable{kOptions, sizeof kOptions / sizeof kOptions[0], false};

// Why the line is unusable, or "".
std::string Problem(const CommandLine& line, Request& request) {
    if (!line.error.empty()) return line.error;
    // Later options overwrite earlier ones, so the last of several --size values counts, but a bad
    // one stops the call even if a good one follows.
    for (const GivenOption& given : line.options) {
        if (given.id == kSize) {
            const std::string problem = ParseSize(given.value, request);
            if (!problem.empty()) return problem;
        }
        if (given.id == kForce) request.force = true;
        // An empty name would give files called just ".ECG" and ".EPL".
        if (given.id == kName && given.value.empty()) return "bad argument '--name'";
        if (given.id == kName) request.name = given.value;
    }
    if (line.operands.size() > 1) return "bad argument '" + line.operands[1] + "'";
    if (!line.operands.empty()) request.folder = line.operands[0];
    return std::string();
}

// 0 to go on, otherwise the exit status (-1: done, status 0).
int ParseArguments(int argc, char** argv, Request& request) {
    const CommandLine line = ReadCommandLine(argc, argv, kTable);
    const std::string problem = Problem(line, request);
    if (!problem.empty()) {
        std::fprintf(stderr, "ecgsample: %s (see ecgsample --help)\n", problem.c_str());
        return kBadCall;
    }
    if (Given(line, kHelpOption)) std::fputs(kUsage, stdout);
    else if (Given(line, kVersionOption)) std::puts("ecgsample " ECG_VERSION);
    return HelpOrVersion(line) ? -1 : 0;
}

bool Write(const std::string& path, const std::vector<std::uint8_t>& data, std::uint16_t width,
           std::uint16_t height, const char (&type)[5]) {
    if (WriteEelFile(path, data, width, height, type)) return true;
    std::fprintf(stderr, "ecgsample: %s: cannot write: %s\n", path.c_str(), std::strerror(errno));
    return false;
}

// Whether none of `paths` exists; each that does is said.
bool NoneThere(const std::vector<std::string>& paths) {
    bool none = true;
    for (const std::string& path : paths) {
        // Whatever ExamineFile doesn't call Missing counts as there. The loop goes on after a hit,
        // so one run names both files if both are in the way.
        if (ExamineFile(path).kind == FileKind::Missing) continue;
        std::fprintf(stderr, "ecgsample: %s: exists; left as it is (--force replaces it)\n", path.c_str());
        none = false;
    }
    return none;
}

}  // namespace

int main(int argc, char** argv) {
    Request request;
    const int status = ParseArguments(argc, argv, request);
    if (status != 0) return status < 0 ? kAllWritten : status;

    std::error_code error;
    std::filesystem::create_directories(request.folder, error);
    if (error) {
        std::fprintf(stderr, "ecgsample: %s: cannot create the folder: %s\n", request.folder.c_str(),
                     error.message().c_str());
        return kSomeFailed;
    }
    const std::string stem = request.folder + "/" + request.name;
    if (!request.force && !NoneThere({stem + ".ECG", stem + ".EPL"})) return kSomeFailed;
    const TestCard card = MakeTestCard(request.width, request.height);
    if (!Write(stem + ".ECG", card.pixels, card.width, card.height, ".ECG")) return kSomeFailed;
    // 16 x 16 entries, as palettes of 256 colours are usually stored.
    if (!Write(stem + ".EPL", StoredWords(card.words), 16, 16, ".EPL")) {
        std::remove((stem + ".ECG").c_str());
        return kSomeFailed;
    }
    // Named once both are there: a picture removed for want of its palette
    // was never written as far as the user is told.
    std::printf("%s.ECG\n%s.EPL\n", stem.c_str(), stem.c_str());
    errno = 0;
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return kAllWritten;
    // Said where it may still be seen: stdout is a full disk or gone.
    std::fprintf(stderr, "ecgsample: standard output: write error: %s\n", std::strerror(errno != 0 ? errno : EIO));
    return kMessagesLost;
}
