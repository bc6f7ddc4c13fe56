// The file system seam on POSIX: lstat and stat for what a name is, readdir
// for a folder's names, mkdir for folders, utimensat for a modification time.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "file_system.h"
#include "path_text.h"

namespace {

// The answers are string literals, so the pointer kept in FileFacts stays valid however often the
// facts are copied.
const char* OtherKind(mode_t mode) {
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

}  // namespace

bool IdentityOfOpenFile(std::FILE* stream, const std::string&, FileIdentity& identity) {
    struct stat status {};
    if (fstat(fileno(stream), &status) != 0) return false;
    // The same device and inode pair as in ExamineFile, so the two identities can be compared; an
    // inode number is unique only within its device.
    identity = {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
    return true;
}

FileFacts ExamineFile(const std::string& name) {
    FileFacts facts;
    struct stat status {};
    if (lstat(name.c_str(), &status) != 0) {
        facts.error = errno;
        return facts;
    }
    facts.link = S_ISLNK(status.st_mode);
    // stat overwrites lstat's answer, so kind, identity and size below are the target's; if it
    // fails, kind is still Missing and the error is typically ENOENT for a dangling link, ELOOP
    // for a loop.
    if (facts.link && stat(name.c_str(), &status) != 0) {
        facts.error = errno;
        return facts;
    }
    facts.identity = {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
    if (S_ISREG(status.st_mode)) {
        facts.kind = FileKind::Regular;
        facts.size = static_cast<std::uint64_t>(status.st_size);
    } else if (S_ISDIR(status.st_mode)) {
        facts.kind = FileKind::Folder;
    } else {
        facts.kind = FileKind::Other;
        facts.otherKind = OtherKind(status.st_mode);
    }
    return facts;
}

int ListFolder(const std::string& folder, std::vector<std::string>& names, std::vector<std::string>*) {
    DIR* directory = opendir(folder.c_str());
    if (directory == nullptr) return errno;
    // readdir returns null both at the end and on failure; only errno, cleared beforehand, tells
    // them apart.
    errno = 0;
    while (const dirent* entry = readdir(directory)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
            names.emplace_back(entry->d_name);
        }
    }
    // Read before closedir, which may change it. After a failure, names already added stay in
    // `names`.
    const int error = errno;
    closedir(directory);
    return error;
}

int MakeFolder(const std::string& folder) {
    if (mkdir(folder.c_str(), 0777) == 0) return 0;
    const int error = errno;
    // A folder already there, or made meanwhile by another process, counts as success. With a
    // regular file in the way, mkdir's EEXIST becomes ENOTDIR; with no parent, ENOENT is returned
    // as it was.
    const FileFacts facts = ExamineFile(folder);
    if (facts.kind == FileKind::Folder) return 0;
    return facts.kind == FileKind::Missing ? error : ENOTDIR;
}

int CopyModificationTime(const std::string& from, const std::string& to) {
    struct stat status {};
    if (stat(from.c_str(), &status) != 0) return errno;
    // The access time is left as it is; only the modification time is asked for.
    const struct timespec times[2] = {{0, UTIME_OMIT}, status.st_mtim};
    // Flags of 0 make utimensat follow a link at `to`, as stat does at `from`.
    return utimensat(AT_FDCWD, to.c_str(), times, 0) == 0 ? 0 : errno;
}
