// Names of the palette candidates for a picture: its companion (the
// extension replaced) and "default.epl" in the companion's folder. Both write
// into a caller's buffer and refuse, returning false, a name that would not
// fit with its NUL; nothing is written past `capacity` bytes. Folder
// separators and lead bytes follow the NameRules passed in.
#pragma once

#include <cstddef>

#include "platform/platform.h"

// The offset at which the extension (with its dot) starts: the last dot from
// the last character down to the second, wherever it lies, even in a folder
// name. A source with no such dot yields its length, so the new extension is
// appended and the source's folder kept.
std::size_t ExtensionOffset(const char* source);

// `source` with its extension replaced by "." + `newExtension`.
bool ReplaceExtension(const char* source, char* destination, std::size_t capacity,
                      const char* newExtension);

// Offset of the last folder separator among the first `length` bytes of
// `path`, stepping over double-byte characters; `length` when there is none.
std::size_t LastSeparatorOffset(const char* path, std::size_t length, const NameRules& rules);

// rules.separatorWritten + "default.epl" in the folder of `imagePath`'s
// companion name; "default.epl" (the current folder) when that name has no
// separator.
bool MakeDefaultPaletteName(const char* imagePath, char* destination, std::size_t capacity,
                            const NameRules& rules);
