#include "whole_file.h"

#include <windows.h>

#include "console_text.h"
#include "system_error.h"

namespace {

// A new file of our own beside the target: CREATE_NEW never opens a file
// that is already there, whoever made it.
HANDLE CreateTemporary(const std::string& target, std::string& name) {
    const std::string stem = target + ".part" + std::to_string(GetCurrentProcessId()) + "-";
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        name = stem + std::to_string(attempt);
        const HANDLE file =
            CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return file;
    }
    SetLastError(ERROR_FILE_EXISTS);
    return INVALID_HANDLE_VALUE;
}

bool WriteParts(HANDLE file, const std::vector<FilePart>& parts) {
    for (const FilePart& part : parts) {
        const auto* at = static_cast<const char*>(part.data);
        std::uint32_t left = part.length;
        while (left > 0) {
            DWORD written = 0;
            if (!WriteFile(file, at, left, &written, nullptr)) return false;
            if (written == 0) {
                SetLastError(ERROR_WRITE_FAULT);
                return false;
            }
            at += written;
            left -= written;
        }
    }
    return true;
}

}  // namespace

WriteResult WriteWholeFile(const std::string& target, const std::vector<FilePart>& parts, bool replace,
                           std::wstring& error) {
    std::string temporary;
    const HANDLE file = CreateTemporary(target, temporary);
    if (file == INVALID_HANDLE_VALUE) {
        error = LastErrorText(FromAnsi(temporary));
        return WriteResult::Failed;
    }
    bool written = WriteParts(file, parts);
    DWORD code = written ? ERROR_SUCCESS : GetLastError();
    if (!CloseHandle(file) && written) {
        written = false;
        code = GetLastError();
    }
    if (written && !MoveFileExA(temporary.c_str(), target.c_str(), replace ? MOVEFILE_REPLACE_EXISTING : 0)) {
        written = false;
        code = GetLastError();
    }
    if (written) return WriteResult::Written;
    DeleteFileA(temporary.c_str());
    if (!replace && (code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS)) return WriteResult::TargetExists;
    error = SystemErrorText(code, FromAnsi(target));
    return WriteResult::Failed;
}
