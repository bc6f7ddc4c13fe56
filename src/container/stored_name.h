// The name an archive entry was stored under, out of libarchive's entry:
// one file a build, for the library keeps names differently on each. The
// bytes stored in ZIP and tar (libarchive leaves them undecoded), UTF-8
// where the archive says its names are Unicode (7z, a flagged ZIP, pax),
// and an LZH name, which the library reads only by decoding it from
// Shift-JIS, in Shift-JIS (code page 932) again. iconv where the C library
// has it, the system's code pages on Windows.
#pragma once

#include <string>

struct archive_entry;

// How the archive's format keeps names.
enum class NameForm {
    AsFlagged,  // ZIP and tar: bytes, or Unicode where the entry says so
    Unicode,    // 7z
    ShiftJis,   // LZH
};

// `entry`'s name. Empty when it has none or it cannot be had.
std::string StoredName(archive_entry* entry, NameForm form);
