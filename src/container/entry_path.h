// An entry's name as a container stores it, made into a path that stays
// inside whatever folder the container is mirrored into: parts joined by
// '/' (a '\\' between them too, unless it is the second byte of a
// Shift-JIS pair in a name that is not UTF-8),
// empty and "." parts dropped. A ".." part, a leading separator or a drive
// letter ("C:") is refused, not repaired: such a name was written to lead
// outside. So is a path of more than kMostEntryParts parts, which no
// X680x0 wrote and which would only cost the folders made for it.
#pragma once

#include <cstddef>
#include <string>

enum class EntryPath {
    Safe,
    Outside,  // "..", an absolute path or a drive letter
    Empty,    // nothing left once "" and "." parts are dropped
    TooDeep,  // more parts than kMostEntryParts
};

// Human68k keeps a path's folders in 64 bytes, 32 levels at most; 255 is
// far beyond any real name and far below what makes folder-making costly.
constexpr std::size_t kMostEntryParts = 255;

// `raw` made safe into `path`; on anything but Safe, `path` is left empty.
EntryPath MakeEntryPath(const std::string& raw, std::string& path);

// The entry's problem for `result` in English, "" when it is Safe.
const char* EntryPathProblem(EntryPath result);

// The library reading archives turns every '\\' of a level-0 LZH name, and
// of a ZIP name without a '/', into '/' once it has made the name into
// characters; where it cannot decode Shift-JIS it takes each byte for a
// character, and so cuts a pair whose second byte is 0x5C (ソ, 表). A '/'
// is never the second byte of a pair: one after a first byte was such a
// 0x5C, and is put back by the builds' readers where the library does
// so, so that where the folders end is decided here, by the name's own
// characters, in every build. A UTF-8 name is left as it is.
void RejoinShiftJisPairs(std::string& name);
