// Names copied off X680x0 disks keep their Shift-JIS bytes, which a Linux
// desktop shows as garbage. This tells such a name apart from UTF-8 and
// gives its UTF-8 spelling, through the C library's own converter. One
// definition per build: on Windows names are the system's text already, so
// no name there is taken for Shift-JIS bytes.
#pragma once

#include <string>

// Whether this build can rewrite names as UTF-8 (--utf8-names).
bool NamesAreBytes();

// True when `name` is not UTF-8 (nor plain ASCII) but is whole Shift-JIS
// (code page 932) text; `utf8` then holds it as UTF-8. Names of files on
// this build only: on Windows always false.
bool ShiftJisAsUtf8(const std::string& name, std::string& utf8);

// What the bytes of a name inside an archive or on a disk image are, on
// every build: such names are the container's own bytes, not the system's.
enum class NameText { Utf8, ShiftJis, Neither };  // Utf8 includes plain ASCII
// ShiftJis fills `utf8` with the name as UTF-8.
NameText ReadNameText(const std::string& name, std::string& utf8);
