#include "model_picture.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

namespace model {

namespace fs = std::filesystem;

namespace {

std::optional<Bytes> BytesOf(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    Bytes bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad()) return std::nullopt;
    return bytes;
}

bool SameIgnoringAsciiCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (FoldAscii(static_cast<std::uint8_t>(a[i])) != FoldAscii(static_cast<std::uint8_t>(b[i]))) return false;
    }
    return true;
}

// The file `name` stands for: itself when it is a regular file, else the
// first regular file of its folder, in byte order, whose name matches it
// ignoring ASCII case.
std::optional<fs::path> FileNamed(const fs::path& name) {
    std::error_code error;
    if (fs::is_regular_file(name, error)) return name;
    const fs::path folder = name.parent_path();
    const std::string base = name.filename().string();
    std::vector<std::string> matches;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder.empty() ? "." : folder, error)) {
        const std::string other = entry.path().filename().string();
        if (other != base && SameIgnoringAsciiCase(other, base)) matches.push_back(other);
    }
    std::sort(matches.begin(), matches.end());
    for (const std::string& match : matches) {
        if (fs::is_regular_file(folder / match, error)) return folder / match;
    }
    return std::nullopt;
}

// The companion's name: the extension after the last dot (one at the very
// start does not count) replaced by "EPL", or ".EPL" appended.
std::string CompanionName(const std::string& picture) {
    const std::size_t dot = picture.rfind('.');
    const std::size_t stem = dot == std::string::npos || dot == 0 ? picture.size() : dot;
    return picture.substr(0, stem) + ".EPL";
}

// The candidate's colours when it exists and is usable as a palette.
bool TryCandidate(const fs::path& name, PaletteFile which, PaletteChoice& choice) {
    const std::optional<fs::path> file = FileNamed(name);
    if (!file) return false;
    const std::optional<Bytes> bytes = BytesOf(*file);
    if (!bytes) return false;
    const std::optional<ColourTable> colours = PaletteOf(*bytes);
    if (!colours) return false;
    choice.which = which;
    choice.file = *file;
    choice.colours = *colours;
    return true;
}

bool TryCandidates(const std::string& picture, PaletteChoice& choice) {
    const fs::path companion = CompanionName(picture);
    return TryCandidate(companion, PaletteFile::Companion, choice) ||
           TryCandidate(companion.parent_path() / "default.epl", PaletteFile::Default, choice);
}

}  // namespace

PaletteChoice FindPalette(const fs::path& picture) {
    PaletteChoice choice;
    if (TryCandidates(picture.string(), choice)) return choice;
    std::error_code error;
    if (!fs::is_symlink(picture, error)) return choice;
    const fs::path target = fs::canonical(picture, error);
    if (!error && TryCandidates(target.string(), choice)) choice.besideLinkTarget = true;
    return choice;
}

PictureFile ReadPictureFile(const std::string& path) {
    PictureFile picture;
    if (std::optional<Bytes> bytes = BytesOf(path)) picture.bytes = std::move(*bytes);
    picture.tail = ReadTail(picture.bytes);
    if (picture.IsPicture()) picture.palette = FindPalette(path);
    return picture;
}

}  // namespace model
