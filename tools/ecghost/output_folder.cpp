#include "output_folder.h"

#include <windows.h>

#include "console_text.h"
#include "system_error.h"

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The part of a path no one creates: "C:\", "C:", "\", "\\server\share\".
// The bytes tested are each a character's first byte: ':' and the
// separators never stand second in a double-byte character here.
std::size_t RootLength(const std::string& path) {
    if (path.size() >= 2 && path[1] == ':') return path.size() >= 3 && IsSeparator(path[2]) ? 3 : 2;
    if (path.size() < 2 || !IsSeparator(path[0]) || !IsSeparator(path[1])) {
        return !path.empty() && IsSeparator(path[0]) ? 1 : 0;
    }
    int namesLeft = 2;  // the server and the share
    const char* start = path.c_str();
    for (const char* at = start + 2; *at != '\0'; at = CharNextA(at)) {
        if (IsSeparator(*at) && --namesLeft == 0) return static_cast<std::size_t>(at - start) + 1;
    }
    return path.size();
}

// The path up to the end of its last name (without the separators after
// it), and up to that name's start: its parent ("" for a bare name).
void SplitLast(const std::string& path, std::string& trimmed, std::string& parent) {
    const std::size_t root = RootLength(path);
    const char* start = path.c_str();
    std::size_t end = root;
    std::size_t lastStart = root;
    bool inName = false;
    for (const char* at = start + root; *at != '\0'; at = CharNextA(at)) {
        if (IsSeparator(*at)) {
            inName = false;
            continue;
        }
        if (!inName) lastStart = static_cast<std::size_t>(at - start);
        inName = true;
        end = static_cast<std::size_t>(CharNextA(at) - start);
    }
    trimmed = path.substr(0, end);
    parent = end == root ? trimmed : path.substr(0, lastStart);
}

bool Exists(const std::string& path, bool& isFolder) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    isFolder = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    return attributes != INVALID_FILE_ATTRIBUTES;
}

// Makes `path`, first its parent when that is missing too. Returns the
// system's error code (ERROR_SUCCESS once the folder is there) and in
// `failed` the name it concerns. ERROR_DIRECTORY: a file holds that name.
DWORD MakeFolder(const std::string& path, int depth, std::string& failed) {
    std::string trimmed;
    std::string parent;
    SplitLast(path, trimmed, parent);
    failed = trimmed;
    bool isFolder = false;
    if (Exists(trimmed, isFolder)) return isFolder || trimmed == parent ? ERROR_SUCCESS : ERROR_DIRECTORY;
    if (trimmed == parent) return ERROR_PATH_NOT_FOUND;  // a root that is not there
    if (CreateDirectoryA(trimmed.c_str(), nullptr)) return ERROR_SUCCESS;
    DWORD code = GetLastError();
    // A parent is missing: make it, then this one. The depth bounds the
    // work for a name of very many levels.
    if (code == ERROR_PATH_NOT_FOUND && !parent.empty() && depth < 256) {
        code = MakeFolder(parent, depth + 1, failed);
        if (code != ERROR_SUCCESS) return code;
        failed = trimmed;
        if (CreateDirectoryA(trimmed.c_str(), nullptr)) return ERROR_SUCCESS;
        code = GetLastError();
    }
    // Made meanwhile by someone else: as good.
    if (code == ERROR_ALREADY_EXISTS && Exists(trimmed, isFolder)) return isFolder ? ERROR_SUCCESS : ERROR_DIRECTORY;
    return code;
}

}  // namespace

bool MakeFolderWithParents(const std::string& folder, std::wstring& error) {
    std::string failed;
    const DWORD code = MakeFolder(folder, 0, failed);
    if (code == ERROR_SUCCESS) return true;
    error = code == ERROR_DIRECTORY ? FromAnsi(failed) + L" is a file, not a folder"
                                    : SystemErrorText(code, FromAnsi(failed));
    return false;
}
