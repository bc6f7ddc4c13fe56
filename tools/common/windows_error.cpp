/*
 * Translates Windows error codes in two ways: into errno values by a fixed table, and into the
 * system's message text, brought onto one line and then completed with the caller's subject.
 */
#include "windows_error.h"

#include <cerrno>

int ErrnoFromWindows(DWORD code) {
    switch (code) {
        case ERROR_SUCCESS:
            return 0;
        // A name that leads nowhere: Linux says "No such file or directory"
        // for all of these, wildcards and bad drives included.
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
        case ERROR_BAD_PATHNAME:
            return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_WRITE_PROTECT:
        case ERROR_CURRENT_DIRECTORY:
            return EACCES;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return EEXIST;
        case ERROR_DIRECTORY:
            return ENOTDIR;
        case ERROR_DIR_NOT_EMPTY:
            return ENOTEMPTY;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
            return ENOMEM;
        case ERROR_FILENAME_EXCED_RANGE:
            return ENAMETOOLONG;
        case ERROR_TOO_MANY_OPEN_FILES:
            return EMFILE;
        case ERROR_NOT_SAME_DEVICE:
            return EXDEV;
        case ERROR_INVALID_PARAMETER:
            return EINVAL;
        default:
            return EIO;
    }
}

std::wstring SystemErrorText(DWORD code, const std::wstring& subject) {
    wchar_t* text = nullptr;
    // IGNORE_INSERTS leaves any %1 in the text for WithFirstInsert to fill. The system allocates
    // the buffer, so it has to go back through LocalFree.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
        0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    // A code the system has no text for is shown by its number, as in "error 1234".
    std::wstring message = length > 0 ? std::wstring(text, length) : L"error " + std::to_wstring(code);
    if (text != nullptr) LocalFree(text);
    for (wchar_t& c : message) {
        if (c == L'\r' || c == L'\n') c = L' ';
    }
    while (!message.empty() && message.back() == L' ') message.pop_back();
    // The subject goes in last, so the clean-up above cannot alter blanks in the name itself.
    return WithFirstInsert(message, subject);
}

std::wstring WithFirstInsert(std::wstring message, const std::wstring& subject) {
    std::size_t at = message.find(L"%1");
    while (at != std::wstring::npos) {
        std::size_t end = at + 2;
        if (end < message.size() && message[end] >= L'0' && message[end] <= L'9') {
            at = message.find(L"%1", end);
            continue;
        }
        // A format between exclamation marks belongs to the insert: for "%1!s!" at offset 0, end
        // moves from 2 to 5. Without a closing mark only the %1 is replaced.
        if (end < message.size() && message[end] == L'!') {
            const std::size_t close = message.find(L'!', end + 1);
            if (close != std::wstring::npos) end = close + 1;
        }
        message.replace(at, end - at, subject);
        // The search goes on behind the inserted subject; a subject containing "%1" would
        // otherwise be replaced again without end.
        at = message.find(L"%1", at + subject.size());
    }
    return message;
}
