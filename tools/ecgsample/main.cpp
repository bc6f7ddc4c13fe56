// ecgsample: writes the test card as an ECG picture with its EPL palette,
// NAME.ECG and NAME.EPL, into a folder.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "eel_file.h"
#include "test_card.h"

namespace {

constexpr char kUsage[] =
    "usage: ecgsample [--size WxH] [--name NAME] [FOLDER]\n"
    "Writes a test card (colour bars, ramps, checkerboard, hue disc, colour cube)\n"
    "as FOLDER/NAME.ECG with its palette FOLDER/NAME.EPL.\n"
    "  --size WxH   picture size, 1 to 65535 each (default 256x256)\n"
    "  --name NAME  file name without extension (default TESTCARD)\n"
    "  FOLDER       where to write, created if missing (default: the current folder)\n"
    "  --version    print the version\n"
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

// 0 to go on, otherwise the exit status.
int ParseArguments(int argc, char** argv, Request& request) {
    bool folderGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return -1;
        } else if (arg == "--version") {
            std::puts("ecgsample " ECG_VERSION);
            return -1;
        } else if (arg == "--size" && hasValue && ParseSize(argv[i + 1], request)) {
            ++i;
        } else if (arg == "--name" && hasValue && argv[i + 1][0] != '\0') {
            request.name = argv[++i];
        } else if (arg[0] != '-' && !folderGiven) {
            request.folder = arg;
            folderGiven = true;
        } else {
            std::fprintf(stderr, "ecgsample: bad argument '%s'\n%s", arg.c_str(), kUsage);
            return 2;
        }
    }
    return 0;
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
