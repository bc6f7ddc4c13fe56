// The file system seam on Windows: a handle opened for no access at all
// tells what a name is (links followed, as opening follows them) and which
// file it is (volume serial and file index); FindFirstFileA lists a
// folder; CreateDirectoryA makes one. Names are ANSI code page strings,
// split into folders by path_text under the build's rules for lead bytes.
#include <windows.h>

#include <cerrno>
#include <cstring>

#include "file_system.h"
#include "path_text.h"
#include "windows_error.h"

namespace {

// The name of one entry as the A functions can open it again: a long name
// the code page cannot spell comes back with '?' in it, its short name then
// still leads to the file.
std::string EntryName(const WIN32_FIND_DATAA& entry) {
    if (std::strchr(entry.cFileName, '?') != nullptr && entry.cAlternateFileName[0] != '\0') {
        return entry.cAlternateFileName;
    }
    return entry.cFileName;
}

bool IsDotOrDotDot(const char* name) { return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0; }

const char* OtherKind(DWORD type) {
    if (type == FILE_TYPE_CHAR) return "a device";
    if (type == FILE_TYPE_PIPE) return "a pipe";
    return "not a regular file";
}

}  // namespace

FileFacts ExamineFile(const std::string& name) {
    FileFacts facts;
    // No access asked for: the file's information is read even while
    // another program holds it open; BACKUP_SEMANTICS lets a folder open.
    const HANDLE file = CreateFileA(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        facts.error = ErrnoFromWindows(GetLastError());
        return facts;
    }
    const DWORD type = GetFileType(file);
    BY_HANDLE_FILE_INFORMATION information{};
    const bool known = type == FILE_TYPE_DISK && GetFileInformationByHandle(file, &information) != 0;
    const DWORD error = known || type != FILE_TYPE_DISK ? ERROR_SUCCESS : GetLastError();
    CloseHandle(file);
    if (type != FILE_TYPE_DISK) {
        facts.kind = FileKind::Other;
        facts.otherKind = OtherKind(type);
        return facts;
    }
    if (!known) {
        facts.error = ErrnoFromWindows(error);
        return facts;
    }
    facts.identity = {information.dwVolumeSerialNumber,
                      std::uint64_t{information.nFileIndexHigh} << 32 | information.nFileIndexLow};
    if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        facts.kind = FileKind::Folder;
    } else {
        facts.kind = FileKind::Regular;
        facts.size = std::uint64_t{information.nFileSizeHigh} << 32 | information.nFileSizeLow;
    }
    return facts;
}

int ListFolder(const std::string& folder, std::vector<std::string>& names) {
    WIN32_FIND_DATAA entry{};
    const HANDLE search = FindFirstFileA(JoinPath(folder, "*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        // A drive's root has no "." or "..": nothing in it at all.
        return code == ERROR_FILE_NOT_FOUND ? 0 : ErrnoFromWindows(code);
    }
    do {
        if (!IsDotOrDotDot(entry.cFileName)) names.push_back(EntryName(entry));
    } while (FindNextFileA(search, &entry));
    const DWORD code = GetLastError();
    FindClose(search);
    return code == ERROR_NO_MORE_FILES ? 0 : ErrnoFromWindows(code);
}

int MakeFolder(const std::string& folder) {
    if (CreateDirectoryA(folder.c_str(), nullptr)) return 0;
    const int error = ErrnoFromWindows(GetLastError());
    const FileFacts facts = ExamineFile(folder);
    if (facts.kind == FileKind::Folder) return 0;
    return facts.kind == FileKind::Missing ? error : ENOTDIR;
}

int CopyModificationTime(const std::string& from, const std::string& to) {
    WIN32_FILE_ATTRIBUTE_DATA source{};
    if (!GetFileAttributesExA(from.c_str(), GetFileExInfoStandard, &source)) return ErrnoFromWindows(GetLastError());
    const HANDLE file = CreateFileA(to.c_str(), FILE_WRITE_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return ErrnoFromWindows(GetLastError());
    const bool set = SetFileTime(file, nullptr, nullptr, &source.ftLastWriteTime) != 0;
    const DWORD code = set ? ERROR_SUCCESS : GetLastError();
    CloseHandle(file);
    return set ? 0 : ErrnoFromWindows(code);
}
