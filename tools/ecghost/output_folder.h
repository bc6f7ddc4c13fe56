// The folder that -o names, made with every missing parent, as `mkdir`
// does on Windows. Names are ANSI code page strings; a separator is found
// only at a character's start, never in a double-byte character's second
// byte. False with the reason (the system's text) in `error` when the
// folder cannot be made or something that is not a folder holds its name.
#pragma once

#include <string>

bool MakeFolderWithParents(const std::string& folder, std::wstring& error);
