// What every Windows build's name rules share: a name opens exactly that
// file (the file system ignores case by itself), and the ANSI code page
// says which bytes lead. windows_files.cpp defines the file calls of
// platform.h; each Windows build adds only its NameRules.
#pragma once

bool IsWindowsLeadByte(unsigned char value);
