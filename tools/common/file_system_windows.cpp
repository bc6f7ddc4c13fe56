// The file system seam on Windows: a handle opened for no access at all
// tells what a name is (links followed, as opening follows them) and which
// file it is (volume serial and file index); FindFirstFileW lists a
// folder, each name then spelt in the code page; CreateDirectoryA makes one. Names are ANSI code page strings,
// split into folders by path_text under the build's rules for lead bytes.
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <map>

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

// A name the system lists that is not the file's own: Wine shows a Linux
// name whose bytes are not UTF-8 (Shift-JIS copied off a disk) with U+FFFD
// for each byte it cannot read, and a separator where a byte was 0x5C. An
// output named after it would carry the replacement, not the name.
bool NotItsOwnName(const wchar_t* name) { return std::wcspbrk(name, L"\\/\uFFFD") != nullptr; }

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

void TakeFacts(bool folder, std::uint64_t size, std::uint32_t volume, std::uint64_t index, FileFacts& facts) {
    facts.identity = {volume, index};
    facts.kind = folder ? FileKind::Folder : FileKind::Regular;
    facts.size = folder ? 0 : size;
}

// Everything from the handle in one call; ERROR_SUCCESS or the reason.
DWORD FullFacts(HANDLE file, FileFacts& facts) {
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(file, &information)) return GetLastError();
    TakeFacts((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0,
              std::uint64_t{information.nFileSizeHigh} << 32 | information.nFileSizeLow,
              information.dwVolumeSerialNumber,
              std::uint64_t{information.nFileIndexHigh} << 32 | information.nFileIndexLow, facts);
    return ERROR_SUCCESS;
}

// The volume's serial is the dear part of FullFacts: under Wine its mount
// manager is asked, in another process, which takes longer than opening
// the file. A file lies on its folder's volume unless it is a reparse point
// itself (a mount point, a link), so the serial is asked once per folder.
bool FolderVolume(const std::string& folder, std::uint32_t& volume) {
    static std::map<std::string, std::uint32_t> known;
    const auto found = known.find(folder);
    if (found != known.end()) {
        volume = found->second;
        return true;
    }
    // "\\." after it: "C:" alone would be C:'s current folder.
    const std::string inside = folder.empty() ? "." : JoinPath(folder, ".");
    const HANDLE handle = CreateFileA(inside.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION information{};
    const bool read = GetFileInformationByHandle(handle, &information) != 0;
    CloseHandle(handle);
    if (!read) return false;
    volume = known[folder] = information.dwVolumeSerialNumber;
    return true;
}

// The file index alone, which the system's own information call gives
// without the volume (ntdll's, reached at run time: it is no import).
bool FileIndex(HANDLE file, std::uint64_t& index) {
    using QueryFile = LONG(WINAPI*)(HANDLE, void* status, void* information, ULONG length, int kind);
    static const auto query = reinterpret_cast<QueryFile>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationFile")));
    constexpr int kFileInternalInformation = 6;
    struct {
        LONG status;
        ULONG_PTR information;
    } status{};
    LARGE_INTEGER number{};
    if (query == nullptr || query(file, &status, &number, sizeof number, kFileInternalInformation) < 0) return false;
    index = static_cast<std::uint64_t>(number.QuadPart);
    return true;
}

// FullFacts' answer at a fraction of its cost, or false when it cannot be
// had this way (a drive-relative name "C:x", a reparse point).
bool QuickFacts(const std::string& name, HANDLE file, FileFacts& facts) {
    const std::string folder = FolderOfPath(name);
    if (folder.empty() && name.find(':') != std::string::npos) return false;
    WIN32_FILE_ATTRIBUTE_DATA entry{};  // of the name itself, not followed
    if (!GetFileAttributesExA(name.c_str(), GetFileExInfoStandard, &entry) ||
        (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        return false;
    }
    FILE_STANDARD_INFO standard{};
    std::uint64_t index = 0;
    std::uint32_t volume = 0;
    if (!GetFileInformationByHandleEx(file, FileStandardInfo, &standard, sizeof standard) ||
        !FileIndex(file, index) || !FolderVolume(folder, volume)) {
        return false;
    }
    TakeFacts(standard.Directory != FALSE, static_cast<std::uint64_t>(standard.EndOfFile.QuadPart), volume, index,
              facts);
    return true;
}

// What ListFolder learnt of the entries it listed, by their full names,
// each taken by the first ExamineFile that asks.
std::map<std::string, FileFacts>& Listed() {
    static std::map<std::string, FileFacts> listed;
    return listed;
}

// CON, NUL, COM1 and the like open a device whatever folder and extension
// they are given with; their facts come from the handle, never the listing.
bool DeviceName(const std::wstring& name) {
    std::wstring stem = name.substr(0, name.find(L'.'));
    while (!stem.empty() && stem.back() == L' ') stem.pop_back();
    for (wchar_t& c : stem) c = static_cast<wchar_t>(std::towupper(c));
    for (const wchar_t* device : {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"}) {
        if (stem == device) return true;
    }
    if (stem.size() != 4 || (stem.compare(0, 3, L"COM") != 0 && stem.compare(0, 3, L"LPT") != 0)) return false;
    return (stem[3] >= L'0' && stem[3] <= L'9') || stem[3] == 0xB9 || stem[3] == 0xB2 || stem[3] == 0xB3;
}

// Whether the listed entry `name`, at `path`, is one no call of ours can
// read: a name Windows takes for a device (CON.ECG, "PRN .ECG", LPT9)
// opens that device, or nothing, rather than the file the folder holds (a
// Linux file under Wine, or one made through a \\?\ name). One the system
// opens as a file after all (COM0 under Wine) is read as any other.
bool OpensNoFileByItsName(const std::string& path, const std::wstring& name) {
    if (!DeviceName(name)) return false;
    const HANDLE file = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return true;
    const bool disk = GetFileType(file) == FILE_TYPE_DISK;
    CloseHandle(file);
    return !disk;
}

// One entry of a listing with its file index: kept for ExamineFile when it
// is a plain file or folder (no reparse point, which may lead to another
// volume), the system gave its index, and the A calls take its full name
// (else ExamineFile says why they do not).
void Remember(const std::string& path, const FILE_ID_BOTH_DIR_INFO& entry, const std::wstring& name,
              std::uint32_t volume) {
    if ((entry.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 || entry.FileId.QuadPart == 0 ||
        DeviceName(name) || Wide(path).size() >= MAX_PATH) {
        return;
    }
    FileFacts facts;
    TakeFacts((entry.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0,
              static_cast<std::uint64_t>(entry.EndOfFile.QuadPart), volume,
              static_cast<std::uint64_t>(entry.FileId.QuadPart), facts);
    Listed()[path] = facts;
}

// The names of `folder` with their indices, from one handle to it; false
// when the system cannot list it so (then FindFirstFileW does).
bool ListWithIndices(const std::string& folder, std::vector<std::string>& names,
                     std::vector<std::string>* unusable, int& error) {
    std::uint32_t volume = 0;
    if (!FolderVolume(folder, volume)) return false;
    const std::string inside = folder.empty() ? "." : JoinPath(folder, ".");
    const HANDLE handle = CreateFileA(inside.c_str(), FILE_LIST_DIRECTORY,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    alignas(8) static unsigned char buffer[64 * 1024];
    FILE_INFO_BY_HANDLE_CLASS kind = FileIdBothDirectoryRestartInfo;
    bool listed = true;
    error = 0;
    while (GetFileInformationByHandleEx(handle, kind, buffer, sizeof buffer)) {
        kind = FileIdBothDirectoryInfo;
        std::size_t offset = 0;
        for (;;) {
            const auto& entry = *reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(buffer + offset);
            const std::wstring name(entry.FileName, entry.FileNameLength / sizeof(wchar_t));
            std::string bytes;
            if (IsDotOrDotDot(name.c_str())) {
            } else if (!NotItsOwnName(name.c_str()) && InCodePage(name.c_str(), bytes) &&
                       !OpensNoFileByItsName(JoinPath(folder, bytes), name)) {
                Remember(JoinPath(folder, bytes), entry, name, volume);
                names.push_back(bytes);
            } else if (unusable != nullptr) {
                unusable->push_back(Shown(name.c_str()));
            }
            if (entry.NextEntryOffset == 0) break;
            offset += entry.NextEntryOffset;
        }
    }
    const DWORD code = GetLastError();
    if (code != ERROR_NO_MORE_FILES) {
        // Not listed this way at all: FindFirstFileW tries; else the reason.
        listed = kind != FileIdBothDirectoryRestartInfo;
        error = ErrnoFromWindows(code);
    }
    CloseHandle(handle);
    return listed;
}

// In byte order, so that every run names them in the same order.
void SortUnusable(std::vector<std::string>* unusable) {
    if (unusable != nullptr) std::sort(unusable->begin(), unusable->end());
}

}  // namespace

bool IdentityOfOpenFile(std::FILE* stream, const std::string& name, FileIdentity& identity) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    std::uint64_t index = 0;
    std::uint32_t volume = 0;
    if (handle == INVALID_HANDLE_VALUE || !FileIndex(handle, index) || !FolderVolume(FolderOfPath(name), volume)) {
        return false;
    }
    identity = {volume, index};
    return true;
}

FileFacts ExamineFile(const std::string& name) {
    const auto listed = Listed().find(name);
    if (listed != Listed().end()) {
        const FileFacts facts = listed->second;
        Listed().erase(listed);
        return facts;
    }
    FileFacts facts;
    // Typed or expanded from a wildcard, a name Wine could not read (see
    // NotItsOwnName) still opens, through its own matching: refused here.
    if (GetACP() == CP_UTF8 && name.find("\xEF\xBF\xBD") != std::string::npos) {
        facts.error = EILSEQ;
        return facts;
    }
    // No access asked for: the file's information is read even while
    // another program holds it open; BACKUP_SEMANTICS lets a folder open.
    const HANDLE file = CreateFileA(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        facts.error = ErrnoFromWindows(GetLastError());
        return facts;
    }
    const DWORD type = GetFileType(file);
    const DWORD error = type == FILE_TYPE_DISK && !QuickFacts(name, file, facts) ? FullFacts(file, facts) : 0;
    CloseHandle(file);
    if (type != FILE_TYPE_DISK) {
        facts.kind = FileKind::Other;
        facts.otherKind = OtherKind(type);
    } else if (error != ERROR_SUCCESS) {
        facts.error = ErrnoFromWindows(error);
    }
    return facts;
}

int ListFolder(const std::string& folder, std::vector<std::string>& names, std::vector<std::string>* unusable) {
    // Listed wide, so that a name the code page cannot spell is known as
    // such rather than bent to '?' or to its short name.
    int error = 0;
    if (ListWithIndices(folder, names, unusable, error)) {
        SortUnusable(unusable);
        return error;
    }
    names.clear();
    if (unusable != nullptr) unusable->clear();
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
        if (!NotItsOwnName(entry.cFileName) && InCodePage(entry.cFileName, name) &&
            !OpensNoFileByItsName(JoinPath(folder, name), entry.cFileName)) {
            names.push_back(name);
        }
        else if (unusable != nullptr) unusable->push_back(Shown(entry.cFileName));
    } while (FindNextFileW(search, &entry));
    const DWORD code = GetLastError();
    FindClose(search);
    SortUnusable(unusable);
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
