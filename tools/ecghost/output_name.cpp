#include "output_name.h"

#include <windows.h>

namespace {

// Offsets of the file name and of its extension's dot (or its end).
void FindNameParts(const std::string& path, std::size_t& nameStart, std::size_t& dot) {
    nameStart = 0;
    dot = std::string::npos;
    const char* start = path.c_str();
    for (const char* at = start; *at != '\0'; at = CharNextA(at)) {
        const std::size_t offset = static_cast<std::size_t>(at - start);
        if (*at == '\\' || *at == '/' || *at == ':') {
            nameStart = offset + 1;
            dot = std::string::npos;
        } else if (*at == '.' && offset > nameStart) {
            dot = offset;
        }
    }
    if (dot == std::string::npos) dot = path.size();
}

// Judged on the last whole character: a trail byte may be 0x5C.
bool EndsInSeparator(const std::string& folder) {
    const char* start = folder.c_str();
    const char* end = start + folder.size();
    const char* last = CharPrevA(start, end);
    return last + 1 == end && (*last == '\\' || *last == '/' || *last == ':');
}

}  // namespace

std::string OutputName(const std::string& input, const std::string& folder, const std::string& extension) {
    std::size_t nameStart = 0;
    std::size_t dot = 0;
    FindNameParts(input, nameStart, dot);
    const std::string stem = input.substr(nameStart, dot - nameStart);
    if (folder.empty()) return input.substr(0, nameStart) + stem + extension;
    if (EndsInSeparator(folder)) return folder + stem + extension;
    // The folder's own style: "/tmp/out" gets '/', "C:\\OUT" gets '\\'.
    const bool slashes = folder.find('/') != std::string::npos && folder.find('\\') == std::string::npos;
    return folder + (slashes ? "/" : "\\") + stem + extension;
}
