// On Windows every name is the system's text: none is Shift-JIS bytes.
#include "name_encoding.h"

bool NamesAreBytes() { return false; }

bool ShiftJisAsUtf8(const std::string&, std::string&) { return false; }
