#include "entry_path.h"

#include <vector>

namespace {

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// "C:" and "C:NAME" name a drive on Windows, where the converter writes
// too; every part is checked, since a caller may join parts with '\\'.
bool StartsWithDrive(const std::string& part) { return part.size() >= 2 && IsAsciiLetter(part[0]) && part[1] == ':'; }

// A Shift-JIS character of two bytes, whose second may be '\\' (0x5C),
// then no separator; '/' (0x2F) is never a second byte, so it always is.
bool IsShiftJisPair(unsigned char lead, unsigned char trail) {
    const bool isLead = (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC);
    const bool isTrail = (trail >= 0x40 && trail <= 0x7E) || (trail >= 0x80 && trail <= 0xFC);
    return isLead && isTrail;
}

// The parts between separators: '/', and a '\\' that is no Shift-JIS
// trail byte, as DOS and Windows archivers wrote between folders (and as
// Windows would take it when the name is written there).
std::vector<std::string> SplitParts(const std::string& raw) {
    std::vector<std::string> parts(1);
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(raw[i]);
        if (i + 1 < raw.size() && IsShiftJisPair(c, static_cast<unsigned char>(raw[i + 1]))) {
            parts.back() += raw.substr(i, 2);
            ++i;
        } else if (c == '/' || c == '\\') {
            parts.emplace_back();
        } else {
            parts.back() += raw[i];
        }
    }
    return parts;
}

}  // namespace

EntryPath MakeEntryPath(const std::string& raw, std::string& path) {
    path.clear();
    const std::vector<std::string> parts = SplitParts(raw);
    // An empty first part: the name began with a separator.
    if (parts.size() > 1 && parts.front().empty()) return EntryPath::Outside;
    std::string safe;
    for (const std::string& part : parts) {
        if (part.empty() || part == ".") continue;
        if (part == ".." || StartsWithDrive(part)) return EntryPath::Outside;
        if (!safe.empty()) safe += '/';
        safe += part;
    }
    if (safe.empty()) return EntryPath::Empty;
    path = safe;
    return EntryPath::Safe;
}

const char* EntryPathProblem(EntryPath result) {
    switch (result) {
    case EntryPath::Safe: return "";
    case EntryPath::Outside: return "its name leads outside the archive";
    case EntryPath::Empty: return "it has no name";
    }
    return "its name cannot be used";
}
