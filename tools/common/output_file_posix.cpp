// Output files on POSIX: the temporary is created with O_EXCL (never a file
// someone else's name points at) under a short name of its own, so that a
// target whose name is near the system's limit still gets one; the move is
// rename, or renameat2 with RENAME_NOREPLACE when nothing may be replaced.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "interrupt.h"
#include "output_file.h"
#include "path_text.h"

namespace {

// Moves without replacing. File systems without RENAME_NOREPLACE get a
// look first, which leaves only a moment for another program to step in.
CommitResult MoveNoReplace(const std::string& from, const std::string& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return CommitResult::Done;
    if (errno == EEXIST) return CommitResult::TargetExists;
    if (errno != EINVAL && errno != ENOSYS) return CommitResult::Failed;
    struct stat status {};
    if (lstat(to.c_str(), &status) == 0) return CommitResult::TargetExists;
    return std::rename(from.c_str(), to.c_str()) == 0 ? CommitResult::Done : CommitResult::Failed;
}

}  // namespace

OutputFile::~OutputFile() {
    if (file_ != nullptr) std::fclose(file_);
    if (!temporary_.empty() && !committed_) {
        const int error = errno;
        std::remove(temporary_.c_str());
        RemoveOnInterrupt(nullptr);
        errno = error;
    }
}

std::FILE* OutputFile::Open() {
    const std::string folder = FolderOfPath(target_);
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        const std::string name =
            JoinPath(folder, ".ecgconv-" + std::to_string(getpid()) + "-" + std::to_string(attempt) + ".part");
        // Armed before the file exists, so no moment leaves it behind.
        const InterruptsDeferred deferred;
        RemoveOnInterrupt(name.c_str());
        // Mode 0666: the umask decides, as for any file the user creates.
        const int descriptor = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor < 0) {
            const int error = errno;
            RemoveOnInterrupt(nullptr);
            errno = error;
            if (error == EEXIST) continue;
            return nullptr;
        }
        temporary_ = name;
        file_ = fdopen(descriptor, "wb");
        if (file_ == nullptr) close(descriptor);
        return file_;
    }
    return nullptr;
}

CommitResult MoveIntoPlace(const std::string& temporary, const std::string& target, bool replace) {
    if (!replace) return MoveNoReplace(temporary, target);
    return std::rename(temporary.c_str(), target.c_str()) == 0 ? CommitResult::Done : CommitResult::Failed;
}
