#include "entry_names.h"

#include <cstring>

#include "name_encoding.h"
#include "path_text.h"
#include "platform/ascii_case.h"
#include "platform/platform.h"

namespace {

// The names Windows gives to devices, with or without an extension.
bool IsDeviceName(const std::string& part) {
    static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    const std::string stem = part.substr(0, part.find('.'));
    // Trailing spaces are dropped before the name is matched ("CON .txt").
    const std::string bare = stem.substr(0, stem.find_last_not_of(' ') + 1);
    for (const char* device : kDevices) {
        if (SameNameIgnoringAsciiCase(bare.c_str(), device)) return true;
    }
    if (bare.size() != 4 || bare[3] < '1' || bare[3] > '9') return false;
    const std::string prefix = bare.substr(0, 3);
    return SameNameIgnoringAsciiCase(prefix.c_str(), "COM") || SameNameIgnoringAsciiCase(prefix.c_str(), "LPT");
}

}  // namespace

std::string WindowsNameProblem(const std::string& part) {
    for (const char c : part) {
        if (static_cast<unsigned char>(c) < 0x20) return "its name holds a control character, which no Windows name may";
        if (std::strchr("\\:*?\"<>|/", c) != nullptr) {
            return std::string("its name holds '") + c + "', which no Windows name may";
        }
    }
    if (!part.empty() && (part.back() == '.' || part.back() == ' ')) {
        return "its name ends in a dot or a space, which Windows drops";
    }
    if (IsDeviceName(part)) return "its name is that of a Windows device (" + part + ")";
    return std::string();
}

namespace {

// The first reason a part cannot be written, or "".
std::string PartProblem(const std::string& part, NameText text, const std::string& converted, bool asText) {
    if (part.empty() || part == "." || part == "..") return "its name leads outside the archive";
    if (!asText) return std::string();
    if (text == NameText::Neither) return "its name is neither UTF-8 nor Shift-JIS text";
    return WindowsNameProblem(converted);
}

}  // namespace

EntryName NameOfEntry(const std::string& path, bool utf8Names) {
    // Windows names are text: every part is written as UTF-8.
    const bool asText = !NamesAreBytes();
    EntryName name;
    // Appended part by part, the folder kept as a length: a name of many
    // parts costs its length, not its length times its parts.
    std::size_t folderLength = 0;
    for (std::size_t start = 0; start <= path.size();) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string part = path.substr(start, end - start);
        std::string utf8;
        const NameText text = ReadNameText(part, utf8);
        const std::string converted = text == NameText::ShiftJis ? utf8 : part;
        // Every part shown, empty ones too: "/abs.ECG" is seen as it was stored.
        if (start != 0) name.shown += BuildNameRules().separatorWritten;
        name.shown += asText ? converted : part;
        start = end + 1;
        if (name.problem.empty()) name.problem = PartProblem(part, text, converted, asText);
        folderLength = name.written.size();
        name.writtenName = asText || utf8Names ? converted : part;
        if (!name.written.empty()) name.written += BuildNameRules().separatorWritten;
        name.written += name.writtenName;
        if (!asText && !utf8Names && text == NameText::ShiftJis) name.shiftJis = true;
    }
    name.writtenFolder.assign(name.written, 0, folderLength);
    if (!name.problem.empty()) {
        name.written.clear();
        name.writtenFolder.clear();
        name.writtenName.clear();
    }
    return name;
}
