// Any bytes as a path the host hands over, into a buffer of any size from
// 0 to 511 bytes (the library's is 260): the palette names are what the
// path says or refused, and never a byte is written past the buffer, which
// is heap-allocated to its exact size so AddressSanitizer sees any overrun.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "eel/palette_path.h"
#include "fuzz_check.h"

namespace {

bool NoLeadBytes(unsigned char) { return false; }

// Lead bytes of code page 932, where a trail byte can be 0x5C, '\'.
bool Cp932LeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// The Windows rules in code page 932, and the POSIX rules.
const NameRules kWindows932 = {Cp932LeadByte, true, '\\', 260};
const NameRules kPosix = {NoLeadBytes, false, '/', 4096};

std::size_t StemLength(const std::string& path) {
    const std::size_t dot = path.rfind('.');
    return dot != std::string::npos && dot >= 1 ? dot : path.size();
}

std::string ExpectedCompanion(const std::string& path) {
    return path.empty() ? path : path.substr(0, StemLength(path)) + ".EPL";
}

std::string ExpectedDefault(const std::string& path, const NameRules& rules) {
    const std::size_t stem = StemLength(path);
    std::size_t separator = std::string::npos;
    for (std::size_t i = 0; i < stem; ++i) {
        if (rules.isLeadByte(static_cast<unsigned char>(path[i]))) ++i;
        else if (path[i] == '/' || (path[i] == '\\' && rules.backslashSeparates)) separator = i;
    }
    if (separator == std::string::npos) return "default.epl";
    return path.substr(0, separator) + rules.separatorWritten + "default.epl";
}

// Runs `make` into a buffer of exactly `capacity` bytes and checks it
// produced `expected` when that fits with its NUL, and refused otherwise.
template <typename Make>
void CheckName(std::size_t capacity, const std::string& expected, Make make) {
    const std::unique_ptr<char[]> buffer(new char[capacity]);
    const bool made = make(buffer.get(), capacity);
    FUZZ_CHECK(made == (expected.size() < capacity));
    if (made) FUZZ_CHECK(std::memcmp(buffer.get(), expected.c_str(), expected.size() + 1) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::size_t capacity = data[0] | std::size_t{data[1] & 1u} << 8;
    const NameRules& rules = data[1] & 2u ? kWindows932 : kPosix;
    // The host's path ends at its NUL.
    const std::string path(data + 2, std::find(data + 2, data + size, 0));

    CheckName(capacity, ExpectedCompanion(path), [&](char* out, std::size_t room) {
        return ReplaceExtension(path.c_str(), out, room, "EPL");
    });
    CheckName(capacity, ExpectedDefault(path, rules), [&](char* out, std::size_t room) {
        return MakeDefaultPaletteName(path.c_str(), out, room, rules);
    });
    return 0;
}
