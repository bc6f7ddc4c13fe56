// What differs between the builds, in one place: the rules for names (lead
// bytes, folder separators, the longest name) and how a name becomes an open
// file. Each build links exactly one definition of these functions: the
// Windows rules in the plug-in and the Windows tools, the POSIX rules in the
// native tools, and files served from memory in the fuzzers.
#pragma once

#include <cstddef>
#include <cstdio>

struct NameRules {
    // Whether a byte opens a double-byte character of the ANSI code page. In
    // code page 932 the second byte can be 0x5C, which is then no separator.
    bool (*isLeadByte)(unsigned char value);
    // Whether '\\' separates folders too ('/' always does).
    bool backslashSeparates;
    // Written before "default.epl", whatever separator the path had.
    char separatorWritten;
    // The longest name the build's file calls accept, its NUL included.
    std::size_t longestName;
};

const NameRules& BuildNameRules();

struct OpenedFile {
    std::FILE* stream;  // nullptr when the name opened nothing
    int error;          // then the system's reason, an errno value
};

// Opens for reading, in binary, the file `name` stands for under this
// build's rules. Windows: exactly that name ("rb"). POSIX: that name, or
// when none exists a file of the same folder whose name matches ignoring
// ASCII case, the first in byte order; never a folder, FIFO or device.
// A file that matches but cannot be read gives its own reason, not ENOENT.
OpenedFile OpenNamedFile(const char* name);
void CloseNamedFile(std::FILE* stream);

// Rewrites `name` in place into the name of the file OpenNamedFile(name)
// opens now, or, when it fails on a file that is there but cannot be read,
// of that file, so that callers can say which file was used or passed
// over. The length stays: only the ASCII case of the last component can
// differ.
void UseNameOfFileOpened(char* name);

// For a run over a tree that stays as it is (the converter): from now on
// each folder is listed once for OpenNamedFile's any-case matches, and the
// listing kept to the process's end, so that a folder of many pictures
// sharing one palette is not listed again for each. Off unless asked: a
// long-lived host must see a palette added meanwhile. Nothing where names
// match in any case by themselves (Windows).
void KeepFolderListings();

// When `name` is a symbolic link: writes the file it finally leads to into
// `target` (at most `capacity` bytes with the NUL) and returns true.
bool FollowLink(const char* name, char* target, std::size_t capacity);
