#include "stored_name.h"

#include <archive_entry.h>
#include <windows.h>

#include <vector>

#include "entry_path.h"
#include "platform/name_characters.h"

namespace {

// `wide` in code page `page`; false when some character has no form there.
bool Narrow(UINT page, const wchar_t* wide, std::string& out) {
    const std::size_t length = wcslen(wide);
    if (length > 0x7FFFFFF) return false;  // no name is near: the sizes below stay in an int
    const int units = static_cast<int>(length);
    if (units == 0) {
        out.clear();
        return true;
    }
    // No "best fit" letter into Shift-JIS, which would name another file;
    // UTF-8 takes every character but a lone surrogate.
    const DWORD flags = page == CP_UTF8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    BOOL lost = FALSE;
    BOOL* lostAt = page == CP_UTF8 ? nullptr : &lost;
    const int bytes = WideCharToMultiByte(page, flags, wide, units, nullptr, 0, nullptr, lostAt);
    if (bytes <= 0 || lost) return false;
    std::vector<char> text(static_cast<std::size_t>(bytes));
    WideCharToMultiByte(page, flags, wide, units, text.data(), bytes, nullptr, lostAt);
    out.assign(text.data(), text.size());
    return !lost;
}

bool IsShiftJisText(const std::string& bytes) {
    return MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()), nullptr,
                               0) > 0;
}

}  // namespace

// The program runs in the C locale, where the library keeps a name it
// decoded (7z, a flagged ZIP, pax, LZH from code page 932) as UTF-16, and
// one it did not (other ZIP and tar names) as its bytes, seen as UTF-16 one
// character a byte. Asked for bytes or UTF-8, it narrows every name to
// Latin-1, losing every character past U+00FF: so the name is taken as
// UTF-16 and told apart here.
std::string StoredName(archive_entry* entry, NameForm form) {
    const wchar_t* wide = archive_entry_pathname_w(entry);
    if (wide == nullptr) {
        const char* bytes = archive_entry_pathname(entry);
        return bytes ? bytes : "";
    }
    std::string name;
    // An LZH name that has no Shift-JIS form (a Unicode name of a level-2
    // header) is UTF-8, as the other builds give it.
    if (form == NameForm::ShiftJis && Narrow(932, wide, name)) return name;
    bool decoded = form != NameForm::AsFlagged;
    for (const wchar_t* c = wide; *c != L'\0'; ++c) decoded = decoded || *c > 0xFF;
    if (decoded) return Narrow(CP_UTF8, wide, name) ? name : std::string();
    // One character a byte: the bytes stored, or a decoded name all of whose
    // characters are Latin-1 ("café"). Bytes that are UTF-8 or Shift-JIS
    // text are taken as stored, as every other build reads them (a ZIP
    // name's pairs ending in 0x5C, which the library cut, made whole);
    // others are Latin-1 text rather than no name at all.
    for (const wchar_t* c = wide; *c != L'\0'; ++c) name += static_cast<char>(*c);
    if (IsUtf8(name.data(), name.size())) return name;
    std::string rejoined = name;
    RejoinShiftJisPairs(rejoined);
    if (IsShiftJisText(rejoined)) return rejoined;
    return Narrow(CP_UTF8, wide, name) ? name : std::string();
}
