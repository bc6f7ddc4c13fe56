#include "entry_path.h"

namespace {

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// "C:" and "C:NAME" name a drive on Windows, where the converter writes
// too; a later part so named would be taken as one by a caller joining
// parts with '\\', so every part is checked.
bool StartsWithDrive(const std::string& part) { return part.size() >= 2 && IsAsciiLetter(part[0]) && part[1] == ':'; }

}  // namespace

EntryPath MakeEntryPath(const std::string& raw, std::string& path) {
    path.clear();
    if (!raw.empty() && raw[0] == '/') return EntryPath::Outside;
    std::string safe;
    std::size_t start = 0;
    while (start <= raw.size()) {
        std::size_t end = raw.find('/', start);
        if (end == std::string::npos) end = raw.size();
        const std::string part = raw.substr(start, end - start);
        start = end + 1;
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
