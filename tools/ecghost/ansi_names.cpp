#include "ansi_names.h"

#include <windows.h>

#include <vector>

#include "eel/palette.h"
#include "eel/palette_path.h"
#include "platform/platform.h"
#include "windows_error.h"

namespace {

std::wstring Widen(unsigned codePage, const std::string& text) {
    if (text.empty()) return std::wstring();
    const int length = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                                           nullptr, 0);
    if (length <= 0) return std::wstring();
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), wide.data(),
                        length);
    return wide;
}

// Where the last part starts: after the last '\' or '/'.
std::size_t LeafOffset(const std::wstring& name) {
    const std::size_t separator = name.find_last_of(L"\\/");
    return separator == std::wstring::npos ? 0 : separator + 1;
}

struct Identity {
    bool found = false;
    DWORD volume = 0, high = 0, low = 0;
};

bool operator==(const Identity& a, const Identity& b) {
    if (!a.found || !b.found) return a.found == b.found;
    return a.volume == b.volume && a.high == b.high && a.low == b.low;
}

// Asked of the open file, so that a short and a long name compare as the
// file system identifies them.
Identity IdentityOf(HANDLE handle) {
    Identity identity;
    BY_HANDLE_FILE_INFORMATION facts;
    if (handle == INVALID_HANDLE_VALUE) return identity;
    if (GetFileInformationByHandle(handle, &facts)) {
        identity = {true, facts.dwVolumeSerialNumber, facts.nFileIndexHigh, facts.nFileIndexLow};
    }
    CloseHandle(handle);
    return identity;
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

Identity WideIdentity(const std::wstring& name) {
    return IdentityOf(CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

Identity AnsiIdentity(const std::string& name) {
    return IdentityOf(CreateFileA(name.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

bool NoLeadByte(unsigned char) { return false; }

// The palette names the plug-in makes from `picture` under `rules`: its
// companion, then default.epl. A name too long to make is none.
std::vector<std::string> PaletteNames(const std::string& picture, const NameRules& rules) {
    std::vector<char> buffer(kPathBufferSize);
    std::vector<std::string> names;
    names.push_back(ReplaceExtension(picture.c_str(), buffer.data(), buffer.size(), "EPL") ? buffer.data() : "");
    names.push_back(MakeDefaultPaletteName(picture.c_str(), buffer.data(), buffer.size(), rules) ? buffer.data()
                                                                                                : "");
    return names;
}

}  // namespace

bool ExactAnsi(const std::wstring& name, std::string& ansi) {
    if (name.empty()) {
        ansi.clear();
        return true;
    }
    const int length = static_cast<int>(name.size());
    // UTF-8 as the ANSI code page takes neither flag; it spells every
    // character but a lone surrogate, which the way back shows.
    const bool utf8 = GetACP() == CP_UTF8;
    const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
    BOOL usedDefault = FALSE;
    BOOL* used = utf8 ? nullptr : &usedDefault;
    const int bytes = WideCharToMultiByte(CP_ACP, flags, name.data(), length, nullptr, 0, nullptr, used);
    if (bytes <= 0 || usedDefault) return false;
    std::string spelt(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_ACP, flags, name.data(), length, spelt.data(), bytes, nullptr, used);
    if (usedDefault || Widen(CP_ACP, spelt) != name) return false;
    ansi = spelt;
    return true;
}

std::wstring FromUtf8(const std::string& text) { return Widen(CP_UTF8, text); }

std::string ToUtf8(const std::wstring& text) {
    if (text.empty()) return std::string();
    const int length = static_cast<int>(text.size());
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return std::string();
    std::string utf8(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), length, utf8.data(), bytes, nullptr, nullptr);
    return utf8;
}

AnsiSpelling SpellInAnsi(const std::wstring& name, std::string& ansi, std::wstring& reason) {
    if (ExactAnsi(name, ansi)) return AnsiSpelling::Exact;
    const std::wstring codePage = L"the ANSI code page (" + std::to_wstring(GetACP()) + L") cannot spell the name";
    const DWORD length = GetShortPathNameW(name.c_str(), nullptr, 0);
    std::wstring shortName(length, L'\0');
    if (length == 0 || GetShortPathNameW(name.c_str(), shortName.data(), length) + 1 != length) {
        reason = codePage + L", and it has no short name: " + LastErrorText(name);
        return AnsiSpelling::None;
    }
    shortName.resize(length - 1);
    const std::size_t leaf = LeafOffset(name), shortLeaf = LeafOffset(shortName);
    std::string folder, file;
    const bool folderSpelt = ExactAnsi(name.substr(0, leaf), folder) || ExactAnsi(shortName.substr(0, shortLeaf), folder);
    const bool fileSpelt = ExactAnsi(name.substr(leaf), file) || ExactAnsi(shortName.substr(shortLeaf), file);
    if (!folderSpelt || !fileSpelt) {
        reason = codePage + L", nor its short name " + shortName;
        return AnsiSpelling::None;
    }
    ansi = folder + file;
    return AnsiSpelling::Short;
}

bool SamePalettes(const std::wstring& name, const std::string& ansi, std::wstring& why) {
    const NameRules utf8Rules{NoLeadByte, true, BuildNameRules().separatorWritten, kPathBufferSize};
    const std::vector<std::string> wanted = PaletteNames(ToUtf8(name), utf8Rules);
    const std::vector<std::string> given = PaletteNames(ansi, BuildNameRules());
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        const std::wstring palette = FromUtf8(wanted[i]);
        const Identity wantedFile = WideIdentity(palette);
        if (wantedFile == AnsiIdentity(given[i])) continue;
        why = wantedFile.found ? L"it would not find the palette " + palette
                               : L"it would take " + Widen(CP_ACP, given[i]) + L" for a palette, which " +
                                     palette + L" is not";
        return false;
    }
    return true;
}
