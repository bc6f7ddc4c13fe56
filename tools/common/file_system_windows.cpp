// The file system seam on Windows: a handle opened for no access at all
// tells what a name is (links followed, as opening follows them) and which
// file it is (volume serial and file index); FindFirstFileW lists a
// folder, each name then spelt in the code page; CreateDirectoryA makes one. Names are ANSI code page strings,
// split into folders by path_text under the build's rules for lead bytes.
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <cwchar>

#include "file_system.h"
#include "path_text.h"
#include "windows_error.h"

namespace {

// `name` in the ANSI code page, or false when the code page cannot spell
// it: in UTF-8 a lone surrogate, elsewhere any character it lacks (never a
// "best fit" letter, which would name another file).
bool InCodePage(const wchar_t* name, std::string& bytes) {
    const bool utf8 = GetACP() == CP_UTF8;
    const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    BOOL defaulted = FALSE;
    const int length = WideCharToMultiByte(CP_ACP, flags, name, -1, nullptr, 0, nullptr, utf8 ? nullptr : &defaulted);
    if (length <= 1 || defaulted) return false;
    bytes.assign(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_ACP, flags, name, -1, bytes.data(), length, nullptr, utf8 ? nullptr : &defaulted);
    bytes.resize(static_cast<std::size_t>(length - 1));  // without the NUL
    return !defaulted;
}

// The name as near as the code page comes, for a message only.
std::string Shown(const wchar_t* name) {
    // No "best fit": '?' where the code page lacks a character, so that the
    // message never names another file.
    const DWORD flags = GetACP() == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
    const int length = WideCharToMultiByte(CP_ACP, flags, name, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 1) return "?";
    std::string bytes(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_ACP, flags, name, -1, bytes.data(), length, nullptr, nullptr);
    bytes.resize(static_cast<std::size_t>(length - 1));
    return bytes;
}

// A separator inside one entry's name cannot come from Windows; Wine shows
// a Linux name that way when its bytes were a code page's, 0x5C among them.
bool HoldsSeparator(const wchar_t* name) { return std::wcspbrk(name, L"\\/") != nullptr; }

std::wstring Wide(const std::string& name) {
    const int length = MultiByteToWideChar(CP_ACP, 0, name.c_str(), -1, nullptr, 0);
    if (length <= 0) return std::wstring();
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, name.c_str(), -1, wide.data(), length);
    wide.resize(static_cast<std::size_t>(length - 1));
    return wide;
}

bool IsDotOrDotDot(const wchar_t* name) { return std::wcscmp(name, L".") == 0 || std::wcscmp(name, L"..") == 0; }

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

int ListFolder(const std::string& folder, std::vector<std::string>& names, std::vector<std::string>* unusable) {
    // Listed wide, so that a name the code page cannot spell is known as
    // such rather than bent to '?' or to its short name.
    WIN32_FIND_DATAW entry{};
    const HANDLE search = FindFirstFileW(Wide(JoinPath(folder, "*")).c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        // A drive's root has no "." or "..": nothing in it at all.
        return code == ERROR_FILE_NOT_FOUND ? 0 : ErrnoFromWindows(code);
    }
    do {
        if (IsDotOrDotDot(entry.cFileName)) continue;
        std::string name;
        if (!HoldsSeparator(entry.cFileName) && InCodePage(entry.cFileName, name)) names.push_back(name);
        else if (unusable != nullptr) unusable->push_back(Shown(entry.cFileName));
    } while (FindNextFileW(search, &entry));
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
