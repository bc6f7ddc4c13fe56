// ecgthumb: the thumbnailer of ECG pictures for the Linux file managers'
// thumbnail services (tumbler for Thunar, gnome-desktop for Nautilus),
// called as their .thumbnailer entry says: ecgthumb INPUT OUTPUT SIZE.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "eel/palette_words.h"
#include "png_file.h"
#include "thumbnail.h"

namespace {

// The exit statuses, as --help and the manual page give them.
constexpr int kWritten = 0;
constexpr int kNoPicture = 1;
constexpr int kBadCall = 2;
constexpr int kNotWritten = 3;

// Beyond the largest flavour any thumbnail service asks for (1024), and
// small enough that no thumbnail takes more than 48 MiB.
constexpr unsigned long kMaxSize = 4096;

constexpr char kUsage[] =
    "usage: ecgthumb INPUT OUTPUT SIZE\n"
    "Writes a PNG thumbnail of the X680x0 ECG picture INPUT into OUTPUT, its longer\n"
    "side at most SIZE pixels (1 to 4096), its aspect kept; a smaller picture keeps\n"
    "its size. Each thumbnail pixel is the average of the picture's area it covers.\n"
    "Coloured from the companion INPUT.EPL, else default.epl in the same folder (any\n"
    "case of either), else shown as a grey ramp of its palette indices.\n"
    "OUTPUT is written in place, from its start, and cut to the PNG's length (never\n"
    "replaced by another file), and only once INPUT has been read whole: an input\n"
    "that fails leaves it as it was; an OUTPUT that is INPUT itself (the same name\n"
    "or a link to it) is refused. A palette that cannot be read, or that gives\n"
    "fewer than 256 colours, is named on stderr; the thumbnail is still written.\n"
    "  -h, --help     show this help\n"
    "  -V, --version  show the version\n"
    "Exit status: 0 written; 1 INPUT is unreadable or not an ECG picture; 2 bad\n"
    "command line, or OUTPUT is INPUT; 3 OUTPUT could not be written.\n";

void Complain(const char* name, const std::string& problem) {
    std::fprintf(stderr, "ecgthumb: %s: %s\n", name, problem.c_str());
}

bool ParseSize(const char* text, std::uint32_t& size) {
    char* end = nullptr;
    errno = 0;
    const unsigned long value = std::strtoul(text, &end, 10);
    if (end == text || *end != '\0' || text[0] == '-' || text[0] == '+' || errno != 0) return false;
    if (value < 1 || value > kMaxSize) return false;
    size = static_cast<std::uint32_t>(value);
    return true;
}

int BadCall(const std::string& problem) {
    std::fprintf(stderr, "ecgthumb: %s (ecgthumb --help shows the usage)\n", problem.c_str());
    return kBadCall;
}

// Writes the PNG over OUTPUT's bytes from the start, then cuts the file to
// its length: the named file itself, never another one renamed over it.
// It is not emptied first, so a service reading it while another request
// for the same picture writes it again never finds it empty.
int WriteInPlace(const char* output, const std::vector<std::uint8_t>& png) {
    const int file = open(output, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (file < 0) {
        Complain(output, std::string("cannot open for writing: ") + std::strerror(errno));
        return kNotWritten;
    }
    int error = 0;
    for (std::size_t done = 0; done < png.size() && error == 0;) {
        const ssize_t wrote = pwrite(file, png.data() + done, png.size() - done, static_cast<off_t>(done));
        if (wrote > 0) {
            done += static_cast<std::size_t>(wrote);
        } else if (wrote == 0 || errno != EINTR) {
            error = wrote == 0 ? EIO : errno;
        }
    }
    struct stat status{};
    // Only a regular file has a length to cut (not a device or a pipe).
    if (error == 0 && fstat(file, &status) == 0 && S_ISREG(status.st_mode) &&
        ftruncate(file, static_cast<off_t>(png.size())) != 0) {
        error = errno;
    }
    if (close(file) != 0 && error == 0) error = errno;
    if (error != 0) {
        Complain(output, std::string("cannot write the PNG: ") + std::strerror(error));
        return kNotWritten;
    }
    return kWritten;
}

// Whether OUTPUT names the very file INPUT is (the same name, a hard or a
// symbolic link): writing it would destroy the picture.
bool SameFile(const char* input, const char* output) {
    struct stat in{}, out{};
    return stat(input, &in) == 0 && stat(output, &out) == 0 && in.st_dev == out.st_dev && in.st_ino == out.st_ino;
}

// What the palette search passed over or left black, said by name; the
// thumbnail is still written.
void WarnOfPalette(const char* input, const PaletteFound& palette) {
    struct stat status{};
    if (palette.passedOverError != 0 && stat(palette.passedOver, &status) == 0 && S_ISREG(status.st_mode)) {
        std::string problem = std::string("cannot read palette: ") + std::strerror(palette.passedOverError) + "; " +
                              input;
        problem += palette.origin == PaletteOrigin::None ? " is shown as a grey ramp of its indices"
                                                         : std::string(" is coloured from ") + palette.name + " instead";
        Complain(palette.passedOver, problem);
    }
    if (palette.origin == PaletteOrigin::None || palette.colours >= 256) return;
    Complain(palette.name, ShortPaletteWords(palette.colours));
}

int WriteThumbnail(const char* output, const RgbImage& image) {
    std::vector<std::uint8_t> png;
    std::string error;
    if (!EncodeRgbPng(image, png, error)) {
        Complain(output, "cannot make the PNG: " + error);
        return kNotWritten;
    }
    return WriteInPlace(output, png);
}

}  // namespace

int main(int argc, char** argv) {
    const char* arguments[3];
    int count = 0;
    bool onlyNames = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (!onlyNames && argument == "--") {
            onlyNames = true;
        } else if (!onlyNames && (argument == "-h" || argument == "--help")) {
            std::fputs(kUsage, stdout);
            return std::fflush(stdout) == 0 ? kWritten : kBadCall;
        } else if (!onlyNames && (argument == "-V" || argument == "--version")) {
            std::puts("ecgthumb " ECG_VERSION);
            return std::fflush(stdout) == 0 ? kWritten : kBadCall;
        } else if (!onlyNames && argument.size() > 1 && argument[0] == '-') {
            return BadCall("unknown option '" + argument + "'");
        } else if (count == 3) {
            return BadCall("unexpected argument '" + argument + "': INPUT OUTPUT SIZE are three");
        } else {
            arguments[count++] = argv[i];
        }
    }
    if (count < 3) return BadCall("expected INPUT OUTPUT SIZE");
    std::uint32_t size = 0;
    if (!ParseSize(arguments[2], size)) {
        return BadCall(std::string("SIZE '") + arguments[2] + "' is not a whole number from 1 to 4096");
    }
    if (SameFile(arguments[0], arguments[1])) {
        Complain(arguments[1], std::string("is INPUT itself; not overwritten with its thumbnail"));
        return kBadCall;
    }
    const Thumbnail thumbnail = MakeThumbnail(arguments[0], size);
    if (!thumbnail.made) {
        Complain(arguments[0], thumbnail.problem);
        return kNoPicture;
    }
    WarnOfPalette(arguments[0], thumbnail.paletteFound);
    return WriteThumbnail(arguments[1], thumbnail.image);
}
