/*
 * Splits and joins path text around the last separator, as the build's name rules find it. An
 * offset equal to the path's length stands for "no separator" throughout.
 */
#include "path_text.h"

#include "eel/palette_path.h"
#include "platform/platform.h"

namespace {

// The offset of the last separator, or path.size() when there is none.
std::size_t LastSeparator(const std::string& path) {
    return LastSeparatorOffset(path.c_str(), path.size(), BuildNameRules());
}

}  // namespace

std::size_t NameOffset(const std::string& path) {
    const std::size_t separator = LastSeparator(path);
    return separator == path.size() ? 0 : separator + 1;
}

std::string FolderOfPath(const std::string& path) {
    const std::size_t separator = LastSeparator(path);
    if (separator == path.size()) return std::string();
    // A separator at offset 0 is the root and is kept: "/a" gives "/", while "a/b" gives "a".
    return path.substr(0, separator == 0 ? 1 : separator);
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    // Without a separator the offset is the size itself, so this test fails and one is added.
    if (LastSeparator(folder) + 1 == folder.size()) return folder + name;
    return folder + BuildNameRules().separatorWritten + name;
}

std::string WithExtension(const std::string& name, const char* extension) {
    const std::size_t dot = name.rfind('.');
    // Only the last dot counts: "a.b.ecg" keeps "a.b", and ".ecg" is all stem.
    const std::size_t stem = dot == std::string::npos || dot == 0 ? name.size() : dot;
    return name.substr(0, stem) + extension;
}

std::string OutputNameFor(const std::string& input, const std::string& folder, const char* extension) {
    const std::string name = WithExtension(input.substr(NameOffset(input)), extension);
    return JoinPath(folder.empty() ? FolderOfPath(input) : folder, name);
}
