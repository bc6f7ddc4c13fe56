// tools_fixtures FOLDER: writes the pictures the tool tests run through the
// host program and the converter, from the shared recipes, and prints one
// line per picture: its path and the palette file that colours it ("-" for
// none), both relative to FOLDER. Each picture gets a folder of its own so
// that a default.epl colours only the picture meant to use it. bad/ holds
// files no tool can turn into a picture; they are not listed.
#include <cstdio>
#include <filesystem>
#include <string>

#include "eel_fixture.h"

namespace {

std::string g_root;

void Put(const std::string& relative, const fixture::Bytes& bytes) {
    const std::filesystem::path path = std::filesystem::path(g_root) / relative;
    std::filesystem::create_directories(path.parent_path());
    fixture::WriteFile(path.string(), bytes);
}

void Announce(const std::string& picture, const std::string& palette) {
    std::printf("%s\t%s\n", picture.c_str(), palette.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tools_fixtures FOLDER\n");
        return 2;
    }
    g_root = argv[1];

    // Odd width: rows padded to 8 bytes in the block and the BMP.
    Put("odd/ODD.ECG", fixture::Picture(5, 3));
    Put("odd/ODD.EPL", fixture::EelPalette(16, 16, fixture::Words(256)));
    Announce("odd/ODD.ECG", "odd/ODD.EPL");

    // Two of four rows present: the tail is read as pixels, the rest is 0;
    // coloured from a raw dump in default.epl.
    Put("short/SHORT.ECG", fixture::Picture(7, 4, 2));
    Put("short/default.epl", fixture::ColourWords(fixture::Words(256, 7)));
    Announce("short/SHORT.ECG", "short/default.epl");

    // A palette of 2 x 2 entries: four colours, the other 252 black.
    Put("four/FOUR.ECG", fixture::Picture(6, 6));
    Put("four/FOUR.EPL", fixture::EelPalette(2, 2, fixture::Words(4, 100)));
    Announce("four/FOUR.ECG", "four/FOUR.EPL");

    // No palette anywhere: all black.
    Put("dark/DARK.ECG", fixture::Picture(4, 4));
    Announce("dark/DARK.ECG", "-");

    // A name outside ASCII (code page 932 under Wine, UTF-8 natively).
    Put("\xE5\x90\x8D\xE5\x89\x8D/\xE3\x81\xAD\xE3\x81\x93.ECG", fixture::Picture(9, 2));
    Put("\xE5\x90\x8D\xE5\x89\x8D/\xE3\x81\xAD\xE3\x81\x93.EPL", fixture::EelPalette(256, 1, fixture::Words(256, 3)));
    Announce("\xE5\x90\x8D\xE5\x89\x8D/\xE3\x81\xAD\xE3\x81\x93.ECG",
             "\xE5\x90\x8D\xE5\x89\x8D/\xE3\x81\xAD\xE3\x81\x93.EPL");

    Put("bad/TEXT.ECG", fixture::Bytes(64, 'a'));                      // no EEL tail
    Put("bad/HUGE.ECG", fixture::TailBytes({65535, 65535}));           // block beyond 32 bits
    Put("bad/EMPTY.ECG", fixture::Picture(7, 0));                      // no rows at all
    Put("bad/WIDE.ECG", fixture::Concat(fixture::Bytes(16, 1), fixture::TailBytes({65535, 1})));
    return 0;
}
