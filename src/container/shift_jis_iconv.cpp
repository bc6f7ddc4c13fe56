#include "shift_jis.h"

#include <iconv.h>

#include <vector>

bool Utf8ToShiftJis(const std::string& utf8, std::string& sjis) {
    iconv_t convert = iconv_open("CP932", "UTF-8");
    if (convert == reinterpret_cast<iconv_t>(-1)) return false;
    // A Shift-JIS character is never longer than its UTF-8 form.
    std::vector<char> out(utf8.size() + 1);
    char* in = const_cast<char*>(utf8.data());
    std::size_t inLeft = utf8.size();
    char* to = out.data();
    std::size_t outLeft = out.size();
    const bool done = iconv(convert, &in, &inLeft, &to, &outLeft) != static_cast<std::size_t>(-1) && inLeft == 0;
    iconv_close(convert);
    if (done) sjis.assign(out.data(), static_cast<std::size_t>(to - out.data()));
    return done;
}
