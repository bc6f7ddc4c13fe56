// What the tools ask of the file system, one definition per build:
// what a name stands for (links followed), the names in a folder, and
// making folders, and a file's modification time. Names are the build's own
// byte strings (raw bytes on POSIX, the program's ANSI code page on Windows:
// UTF-8 for ecgconv.exe, whose manifest asks for it); nothing here opens a file's data,
// so a FIFO or a device is never waited on.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

enum class FileKind { Missing, Regular, Folder, Other };

// Which file a name leads to: two names with equal identities are the same
// file (hard links, symbolic links, "a/../a" alike).
struct FileIdentity {
    std::uint64_t volume = 0;
    std::uint64_t file = 0;
};

inline bool operator<(const FileIdentity& a, const FileIdentity& b) {
    return a.volume != b.volume ? a.volume < b.volume : a.file < b.file;
}
inline bool operator==(const FileIdentity& a, const FileIdentity& b) {
    return a.volume == b.volume && a.file == b.file;
}

struct FileFacts {
    FileKind kind = FileKind::Missing;
    int error = 0;                // Missing: the system's reason (errno value)
    const char* otherKind = "";   // Other: "a FIFO", "a device", ...
    FileIdentity identity;        // all but Missing
    std::uint64_t size = 0;       // Regular: bytes
    bool link = false;            // the name itself is a symbolic link (POSIX)
};

// What `name` stands for now, following symbolic links; a link that leads
// nowhere (dangling, or round in a loop) is Missing with `link` set. On
// Windows a name ListFolder has just listed is answered once from the
// listing (which a folder gives for all its entries at once, where asking
// each costs more under Wine than reading a small picture); asked again,
// from the file.
FileFacts ExamineFile(const std::string& name);

// Which file the open `stream`, opened under `name`, is; false when the
// system cannot say.
bool IdentityOfOpenFile(std::FILE* stream, const std::string& name, FileIdentity& identity);

// Fills `names` with the entries of `folder` but "." and "..", in no
// particular order; returns 0 or the system's reason. An entry whose name
// the build's file calls cannot take goes into `unusable` instead, spelt as
// near as the build's bytes can for a message: on Windows a name the ANSI
// code page cannot spell, one holding a separator (a Linux name seen
// through Wine), or one Windows opens as a device instead (CON.ECG).
// POSIX takes every name.
int ListFolder(const std::string& folder, std::vector<std::string>& names,
               std::vector<std::string>* unusable = nullptr);

// Creates the one folder `folder` (its parent exists); 0 when it is a
// folder then, or the system's reason (ENOTDIR when a file stands in the
// way).
int MakeFolder(const std::string& folder);

// Creates `folder` and its missing parents, the same way on every build
// (make_folders.cpp); 0 when it is a folder then, or the system's reason,
// with `failedAt` (when given) set to the folder or file it concerns.
int MakeFolders(const std::string& folder, std::string* failedAt = nullptr);

// Gives `to` the modification time of `from` (links followed), to the
// precision both files' systems keep; 0, or the system's reason.
int CopyModificationTime(const std::string& from, const std::string& to);
