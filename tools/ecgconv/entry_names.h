// How the name of an entry inside an archive or a disk image is shown and
// written in the output tree, part by part. The container has made it
// safe already (no "..", no leading '/', no drive letter); each part is
// still checked, so that no name can lead outside the output folder.
// Natively a part is written as its bytes, or as UTF-8 with --utf8-names;
// on Windows always as UTF-8 (a raw Shift-JIS byte string is no name
// there), and a part Windows cannot take is refused by name: a reserved
// character after conversion, a device name (CON, COM1, ...), a trailing
// dot or space, which Windows would drop.
#pragma once

#include <cstddef>
#include <string>

struct EntryName {
    std::string shown;     // the path as messages show it, the build's separator between parts
    std::string written;   // the path as the output tree has it; "" when refused
    std::string writtenFolder;  // ... all but its last part ("" at the top)
    std::string writtenName;    // ... its last part
    std::string problem;   // why it cannot be written, in English; "" when it can
    bool shiftJis = false;  // some part is Shift-JIS bytes, written as they are
};

// `path`: '/' between its parts, never empty.
EntryName NameOfEntry(const std::string& path, bool utf8Names);

// Why Windows cannot take `part` (UTF-8) as a file or folder name, or "".
std::string WindowsNameProblem(const std::string& part);
