// An entry's name as a container stores it, made into a path that stays
// inside whatever folder the container is mirrored into: parts joined by
// '/' (a '\\' between them too, unless it is a Shift-JIS trail byte),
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
