// The native decode's results for the inputs the wasm decode is compared
// on (tests/web/wasm_decode.test.js): the fuzzers' decode inputs (a
// layout byte, the palette's length, the palette, the picture: see
// fuzz/decode_input.h) and any file, once as a picture alone and once as
// the companion palette of a 16 x 16 picture of indices 0-255. The files
// are served from memory through the platform seam under POSIX names, and
// decoded by name, palette search and all, with the grey ramp as fallback.
//   web_native_decode OUTPUT (decode|files):FOLDER...
// Writes one record per case: name length (u32 LE), name (the role, the
// folder's place among the arguments, '/', the file's name), status (u8:
// 0 decoded, 1 not ECG), palette origin (u8: 0 none, 1 companion,
// 2 default.epl), width, height (u16 LE), 1024 colour bytes, then a u8
// telling whether the rows follow (only up to 2^24 pixels), and the rows.
// Exits 0, 1 for a usage error, 2 when a file cannot be read or written.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "decode/ecg_decode.h"
#include "decode/file_source.h"
#include "decode_input.h"
#include "memory_files.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::uint64_t kLargestCompared = std::uint64_t{1} << 24;

const char* const kPicture = "d/PIC.ECG";
const char* const kCompanion = "d/PIC.EPL";
const char* const kDefault = "d/default.epl";

void PutLe(Bytes& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Decodes kPicture with whichever palettes are in place, as a host does.
void DecodeCase(const std::string& name, Bytes& out) {
    NamedFileSource source(kPicture);
    EcgPicture picture = ReadEcgPicture(source, kPicture, GreyRampTable());
    PutLe(out, name.size(), 4);
    out.insert(out.end(), name.begin(), name.end());
    out.push_back(picture.status == EcgStatus::Decoded ? 0 : 1);
    out.push_back(static_cast<std::uint8_t>(picture.palette.origin == PaletteOrigin::Companion        ? 1
                                            : picture.palette.origin == PaletteOrigin::DefaultPalette ? 2
                                                                                                      : 0));
    PutLe(out, picture.width, 2);
    PutLe(out, picture.height, 2);
    const auto* colours = &picture.colours.entries[0].blue;
    out.insert(out.end(), colours, colours + sizeof picture.colours);
    const bool rows = picture.status == EcgStatus::Decoded && PixelCount(picture) <= kLargestCompared;
    out.push_back(rows ? 1 : 0);
    if (!rows) return;
    Bytes pixels(static_cast<std::size_t>(PixelCount(picture)), 0xA5);
    ReadEcgRows(source, picture, TopDownRows(pixels.data(), picture.width));
    out.insert(out.end(), pixels.begin(), pixels.end());
}

void Place(const char* name, const Bytes* bytes) {
    if (bytes != nullptr) memoryfiles::Put(name, bytes->data(), bytes->size());
    else memoryfiles::Remove(name);
}

Bytes IndexPicture() {
    Bytes picture(256);
    for (unsigned i = 0; i < 256; ++i) picture[i] = static_cast<std::uint8_t>(i);
    const std::uint8_t tail[32] = {0, 0, 0, 0, 0, 16, 0, 16, 0, 0, 0, 0, 0, 0, 0, 0,
                                   'E', 'E', 'L', ' ', '.', 'E', 'C', 'G'};
    picture.insert(picture.end(), std::begin(tail), std::end(tail));
    return picture;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: web_native_decode OUTPUT (decode|files):FOLDER...\n");
        return 1;
    }
    const Bytes indexPicture = IndexPicture();
    Bytes out;
    for (int a = 2; a < argc; ++a) {
        const std::string argument = argv[a];
        const std::size_t colon = argument.find(':');
        const std::string role = argument.substr(0, colon);
        if (colon == std::string::npos || (role != "decode" && role != "files")) {
            std::fprintf(stderr, "web_native_decode: '%s' is not decode:FOLDER or files:FOLDER\n", argv[a]);
            return 1;
        }
        const std::string folder = argument.substr(colon + 1);
        std::vector<std::filesystem::path> inputs;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error))
            if (entry.is_regular_file() && entry.path().filename() != "README.md") inputs.push_back(entry.path());
        if (error) {
            std::fprintf(stderr, "web_native_decode: %s: %s\n", folder.c_str(), error.message().c_str());
            return 2;
        }
        std::sort(inputs.begin(), inputs.end());
        for (const auto& path : inputs) {
            std::ifstream file(path, std::ios::binary);
            const Bytes bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            if (!file.good() && !file.eof()) {
                std::fprintf(stderr, "web_native_decode: cannot read %s\n", path.c_str());
                return 2;
            }
            const std::string name = role + std::to_string(a - 2) + "/" + path.filename().string();
            if (role == "decode") {
                const decodeinput::Input input = decodeinput::Parse(bytes.data(), bytes.size());
                const decodeinput::Palettes palettes = decodeinput::PalettesOf(input);
                Place(kPicture, &input.picture);
                Place(kCompanion, palettes.companion);
                Place(kDefault, palettes.fallback);
                DecodeCase(name, out);
            } else {
                Place(kPicture, &bytes);
                Place(kCompanion, nullptr);
                Place(kDefault, nullptr);
                DecodeCase(name + "#picture", out);
                Place(kPicture, &indexPicture);
                Place(kCompanion, &bytes);
                DecodeCase(name + "#palette", out);
            }
        }
    }
    std::ofstream output(argv[1], std::ios::binary);
    output.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    if (!output) {
        std::fprintf(stderr, "web_native_decode: cannot write %s\n", argv[1]);
        return 2;
    }
    return 0;
}
