// ecgsample: writes the test card as an ECG picture with its EPL palette,
// NAME.ECG and NAME.EPL, into a folder.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "command_line.h"
#include "eel_file.h"
#include "test_card.h"

namespace {

constexpr char kUsage[] =
    "usage: ecgsample [--size WxH] [--name NAME] [FOLDER]\n"
    "Writes a test card (colour bars, ramps, checkerboard, hue disc, colour cube)\n"
    "as FOLDER/NAME.ECG with its palette FOLDER/NAME.EPL.\n"
    "  --size WxH     picture size, 1 to 65535 each (default 256x256)\n"
    "  --name NAME    file name without extension (default TESTCARD)\n"
    "  FOLDER         where to write, created if missing (default: the current folder)\n"
    "  -h, --help     show this help\n"
    "  -V, --version  show the version\n"
    "Exit status: 0 written, 1 a file could not be written, 2 bad arguments.\n";

struct Request {
    std::uint16_t width = 256;
    std::uint16_t height = 256;
    std::string name = "TESTCARD";
    std::string folder = ".";
};

bool ParseDimension(const char* text, char end, const char** rest, std::uint16_t& value) {
    char* stop = nullptr;
    errno = 0;
    const unsigned long number = std::strtoul(text, &stop, 10);
    if (stop == text || *stop != end || errno != 0 || number < 1 || number > 65535) return false;
    value = static_cast<std::uint16_t>(number);
    *rest = stop + 1;
    return true;
}

bool ParseSize(const char* text, Request& request) {
    const char* rest = nullptr;
    return ParseDimension(text, 'x', &rest, request.width) &&
           ParseDimension(rest, '\0', &rest, request.height);
}

enum OptionId { kSize, kName };

const OptionSpec kOptions[] = {
    {kSize, '\0', "size", true},
    {kName, '\0', "name", true},
    {kHelpOption, 'h', "help", false},
    {kVersionOption, 'V', "version", false},
};

const OptionTable kTable{kOptions, sizeof kOptions / sizeof kOptions[0], false};

// Why the line is unusable, or "".
std::string Problem(const CommandLine& line, Request& request) {
    if (!line.error.empty()) return line.error;
    for (const GivenOption& given : line.options) {
        if (given.id == kSize && !ParseSize(given.value.c_str(), request)) return "bad argument '" + given.written + "'";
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
        std::fprintf(stderr, "ecgsample: %s\n%s", problem.c_str(), kUsage);
        return 2;
    }
    if (Given(line, kHelpOption)) std::fputs(kUsage, stdout);
    else if (Given(line, kVersionOption)) std::puts("ecgsample " ECG_VERSION);
    return HelpOrVersion(line) ? -1 : 0;
}

bool Write(const std::string& path, const std::vector<std::uint8_t>& data, std::uint16_t width,
           std::uint16_t height, const char (&type)[5]) {
    if (WriteEelFile(path, data, width, height, type)) {
        std::printf("%s\n", path.c_str());
        return true;
    }
    std::fprintf(stderr, "ecgsample: %s: cannot write: %s\n", path.c_str(), std::strerror(errno));
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    Request request;
    const int status = ParseArguments(argc, argv, request);
    if (status != 0) return status < 0 ? 0 : status;

    std::error_code error;
    std::filesystem::create_directories(request.folder, error);
    if (error) {
        std::fprintf(stderr, "ecgsample: %s: cannot create the folder: %s\n", request.folder.c_str(),
                     error.message().c_str());
        return 1;
    }
    const TestCard card = MakeTestCard(request.width, request.height);
    const std::string stem = request.folder + "/" + request.name;
    if (!Write(stem + ".ECG", card.pixels, card.width, card.height, ".ECG")) return 1;
    // 16 x 16 entries, as palettes of 256 colours are usually stored.
    if (!Write(stem + ".EPL", StoredWords(card.words), 16, 16, ".EPL")) {
        std::remove((stem + ".ECG").c_str());
        return 1;
    }
    return 0;
}
