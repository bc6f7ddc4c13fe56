#include "stored_name.h"

#include <archive_entry.h>
#include <iconv.h>

#include <vector>

#include "entry_path.h"

namespace {

// Opened once a thread (opening looks the converter up on disk, which
// costs more than a listing) and shared by no other. The browser's build
// has one thread and no thread-local storage.
iconv_t Converter() {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    static const iconv_t convert = iconv_open("CP932", "UTF-8");
#else
    thread_local const iconv_t convert = iconv_open("CP932", "UTF-8");
#endif
    return convert;
}

// `utf8` in Shift-JIS into `sjis`; false when some character has no
// Shift-JIS form or the conversion is not available.
bool Utf8ToShiftJis(const std::string& utf8, std::string& sjis) {
    const iconv_t convert = Converter();
    if (convert == reinterpret_cast<iconv_t>(-1)) return false;
    iconv(convert, nullptr, nullptr, nullptr, nullptr);  // a fresh start
    // A Shift-JIS character is never longer than its UTF-8 form.
    std::vector<char> out(utf8.size() + 1);
    char* in = const_cast<char*>(utf8.data());
    std::size_t inLeft = utf8.size();
    char* to = out.data();
    std::size_t outLeft = out.size();
    const bool done = iconv(convert, &in, &inLeft, &to, &outLeft) != static_cast<std::size_t>(-1) && inLeft == 0;
    if (done) sjis.assign(out.data(), static_cast<std::size_t>(to - out.data()));
    return done;
}

}  // namespace

// The caller has chosen the locale the library reads names in: UTF-8, or
// for LZH where the library cannot decode Shift-JIS (the page), the C
// locale, whose characters are the bytes: there a level-0 name's pairs
// ending in 0x5C were cut, and are made whole.
std::string StoredName(archive_entry* entry, NameForm form) {
    if (form == NameForm::ShiftJis) {
        const char* utf8 = archive_entry_pathname_utf8(entry);
        std::string sjis;
        if (utf8 && Utf8ToShiftJis(utf8, sjis)) return sjis;
    }
    const char* name = archive_entry_pathname(entry);
    if (!name) name = archive_entry_pathname_utf8(entry);
    std::string stored = name ? name : "";
    if (form == NameForm::ShiftJis) RejoinShiftJisPairs(stored);
    return stored;
}
