#include "entry_path.h"

#include "platform/name_characters.h"

namespace {

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// '/', and a '\\' that is a character of its own (not the second byte of
// a Shift-JIS pair): DOS and Windows archivers wrote it between folders,
// and Windows takes it so where the converter writes the name.
bool IsSeparator(char c) { return c == '/' || c == '\\'; }

}  // namespace

EntryPath MakeEntryPath(const std::string& raw, std::string& path) {
    path.clear();
    path.reserve(raw.size());
    // One part, raw[start, i), at a time; the names are short, and every
    // caller of a listing makes one per entry.
    const bool utf8 = IsUtf8(raw.data(), raw.size());
    std::size_t i = 0;
    std::size_t parts = 0;
    for (;;) {
        const std::size_t start = i;
        while (i < raw.size() && !IsSeparator(raw[i])) i += CharacterBytes(raw.data(), raw.size(), i, utf8);
        const std::size_t length = i - start;
        const char* part = raw.data() + start;
        const bool separatorFollows = i < raw.size();
        if (start == 0 && length == 0 && separatorFollows) break;  // a leading separator
        const bool dropped = length == 0 || (length == 1 && part[0] == '.');
        // "..", or a drive ("C:", "C:NAME") as Windows would take it: every
        // part is checked, since a caller may join parts with '\\'.
        const bool outside = (length == 2 && part[0] == '.' && part[1] == '.') ||
                             (length >= 2 && IsAsciiLetter(part[0]) && part[1] == ':');
        if (outside) break;
        if (!dropped) {
            if (++parts > kMostEntryParts) {
                path.clear();
                return EntryPath::TooDeep;
            }
            if (!path.empty()) path += '/';
            path.append(part, length);
        }
        if (!separatorFollows) {
            if (path.empty()) return EntryPath::Empty;
            return EntryPath::Safe;
        }
        ++i;
    }
    path.clear();
    return EntryPath::Outside;
}

void RejoinShiftJisPairs(std::string& name) {
    if (IsUtf8(name.data(), name.size())) return;
    for (std::size_t i = 0; i < name.size(); i += CharacterBytes(name.data(), name.size(), i, false)) {
        if (i + 1 < name.size() && name[i + 1] == '/' && IsShiftJisPair(static_cast<unsigned char>(name[i]), 0x5C))
            name[i + 1] = '\\';
    }
}

static_assert(kMostEntryParts == 255, "the problem's text names the bound");

const char* EntryPathProblem(EntryPath result) {
    switch (result) {
    case EntryPath::Safe: return "";
    case EntryPath::Outside: return "its name leads outside the archive";
    case EntryPath::Empty: return "it has no name";
    case EntryPath::TooDeep: return "its name is more than 255 folders deep";
    }
    return "its name cannot be used";
}
