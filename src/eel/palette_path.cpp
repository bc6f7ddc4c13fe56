#include "palette_path.h"

#include <cstring>

namespace {

const char kDefaultPaletteName[] = "default.epl";

bool IsSeparator(char c, const NameRules& rules) {
    return c == '/' || (c == '\\' && rules.backslashSeparates);
}

// Writes prefix[0, prefixLength), then `first` and `second` and a NUL, or
// nothing when all that would not fit. Lengths are compared one by one
// against what is left, so no sum can wrap.
bool Compose(const char* prefix, std::size_t prefixLength, const char* first,
             const char* second, char* destination, std::size_t capacity) {
    const std::size_t firstLength = std::strlen(first);
    const std::size_t secondLength = std::strlen(second);
    if (prefixLength >= capacity) return false;
    std::size_t left = capacity - prefixLength;
    if (firstLength >= left) return false;
    left -= firstLength;
    if (secondLength >= left) return false;
    std::memmove(destination, prefix, prefixLength);
    std::memcpy(destination + prefixLength, first, firstLength);
    std::memcpy(destination + prefixLength + firstLength, second, secondLength + 1);
    return true;
}

}  // namespace

std::size_t ExtensionOffset(const char* source) {
    const std::size_t length = std::strlen(source);
    for (std::size_t i = length; i-- > 1;) {
        if (source[i] == '.') return i;
    }
    return length;
}

bool ReplaceExtension(const char* source, char* destination, std::size_t capacity,
                      const char* newExtension) {
    if (*source == '\0') return Compose(source, 0, "", "", destination, capacity);
    return Compose(source, ExtensionOffset(source), ".", newExtension, destination, capacity);
}

std::size_t LastSeparatorOffset(const char* path, std::size_t length, const NameRules& rules) {
    std::size_t last = length;
    for (std::size_t i = 0; i < length; ++i) {
        if (rules.isLeadByte(static_cast<unsigned char>(path[i]))) {
            ++i;  // the trail byte may look like a backslash
        } else if (IsSeparator(path[i], rules)) {
            last = i;
        }
    }
    return last;
}

bool MakeDefaultPaletteName(const char* imagePath, char* destination, std::size_t capacity,
                            const NameRules& rules) {
    // The companion name is imagePath up to its extension plus ".EPL", which
    // holds no separator, so its folder is found in that leading part.
    const std::size_t stem = ExtensionOffset(imagePath);
    const std::size_t separator = LastSeparatorOffset(imagePath, stem, rules);
    if (separator == stem) return Compose(imagePath, 0, "", kDefaultPaletteName, destination, capacity);
    const char written[] = {rules.separatorWritten, '\0'};
    return Compose(imagePath, separator, written, kDefaultPaletteName, destination, capacity);
}
