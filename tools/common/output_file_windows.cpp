// Output files on Windows: the temporary is created with CREATE_NEW (never
// a file that is there already) under a short name of its own in the
// target's folder; the move is MoveFileExA, allowed to replace only when
// asked. The temporary is shared for deletion, so an interrupt arriving on
// another thread can remove it while this one still writes (interrupt.h),
// and its handle is registered for the interrupt to close
// (interrupt_windows.h).
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdint>

#include "interrupt.h"
#include "interrupt_windows.h"
#include "output_file.h"
#include "path_text.h"
#include "windows_error.h"

namespace {

// Removes the temporary, keeping errno for the caller's message.
void Discard(const std::string& name) {
    const int error = errno;
    DeleteFileA(name.c_str());
    RemoveOnInterrupt(nullptr);
    errno = error;
}

}  // namespace

OutputFile::~OutputFile() {
    if (file_ != nullptr) std::fclose(file_);
    if (!temporary_.empty() && !committed_) Discard(temporary_);
}

std::FILE* OutputFile::Open() {
    const std::string folder = FolderOfPath(target_);
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        const std::string name = JoinPath(
            folder, ".ecgconv-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(attempt) + ".part");
        // Armed before the file exists, and no interrupt comes in between.
        const InterruptsDeferred deferred;
        RemoveOnInterrupt(name.c_str());
        const HANDLE handle = CreateFileA(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                          CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            const DWORD code = GetLastError();
            RemoveOnInterrupt(nullptr);
            errno = ErrnoFromWindows(code);
            if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS) continue;
            return nullptr;
        }
        CloseOnInterrupt(handle);
        temporary_ = name;  // from here the destructor removes it
        const int descriptor = _open_osfhandle(reinterpret_cast<std::intptr_t>(handle), _O_WRONLY | _O_BINARY);
        if (descriptor < 0) {
            CloseHandle(handle);
            errno = EMFILE;
            return nullptr;
        }
        file_ = _fdopen(descriptor, "wb");
        if (file_ == nullptr) _close(descriptor);  // closes the handle too
        return file_;
    }
    return nullptr;
}

CommitResult MoveIntoPlace(const std::string& temporary, const std::string& target, bool replace) {
    if (MoveFileExA(temporary.c_str(), target.c_str(), replace ? MOVEFILE_REPLACE_EXISTING : 0)) {
        return CommitResult::Done;
    }
    const DWORD code = GetLastError();
    if (!replace && (code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS)) return CommitResult::TargetExists;
    errno = ErrnoFromWindows(code);
    return CommitResult::Failed;
}
