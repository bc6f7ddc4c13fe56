// The POSIX rules, for copies of X680x0 disks on Linux: '\\' is an ordinary
// byte of a name, names may be as long as the system allows, and since the
// file system heeds case while the pictures' owners never did, a name that
// opens nothing falls back to a file of the same folder that matches it
// ignoring ASCII case. Only regular files are ever opened: a folder, FIFO or
// device named like a palette is passed over, and nothing waits on a FIFO.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ascii_case.h"
#include "platform.h"

namespace {

bool NoLeadBytes(unsigned char) { return false; }

const NameRules kPosixRules = {NoLeadBytes, false, '/', PATH_MAX};

// Opens without blocking (a FIFO would wait for a writer), then keeps the
// stream only when the descriptor is a regular file.
OpenedFile OpenRegularFile(const char* name) {
    const int descriptor = open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0) return {nullptr, errno};
    struct stat status {};
    int error = 0;
    if (fstat(descriptor, &status) != 0) error = errno;
    else if (S_ISDIR(status.st_mode)) error = EISDIR;
    else if (!S_ISREG(status.st_mode)) error = EINVAL;
    else if (fcntl(descriptor, F_SETFL, 0) != 0) error = errno;
    std::FILE* stream = error == 0 ? fdopen(descriptor, "rb") : nullptr;
    if (stream == nullptr) {
        if (error == 0) error = errno;
        close(descriptor);
    }
    return {stream, error};
}

// `name` with its ASCII capitals in lower case: every name that matches it
// ignoring ASCII case has this key (and some others, checked one by one).
std::string FoldedKey(const char* name) {
    std::string key = name;
    for (char& c : key) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return key;
}

// Each folder's names by FoldedKey, once KeepFolderListings was called.
struct KeptListings {
    std::mutex lock;
    bool on = false;
    std::map<std::string, std::multimap<std::string, std::string>> folders;
};

KeptListings& Kept() {
    static KeptListings kept;
    return kept;
}

template <typename Each>
void ListNames(const std::string& folder, Each each) {
    DIR* directory = opendir(folder.c_str());
    if (directory == nullptr) return;
    while (const dirent* entry = readdir(directory)) each(entry->d_name);
    closedir(directory);
}

// The names in `folder` that match `base` ignoring ASCII case, in byte order
// so that the same one wins on every call.
std::vector<std::string> NamesMatching(const std::string& folder, const char* base) {
    std::vector<std::string> names;
    KeptListings& kept = Kept();
    std::unique_lock<std::mutex> held(kept.lock);
    if (kept.on) {
        auto listed = kept.folders.find(folder);
        if (listed == kept.folders.end()) {
            listed = kept.folders.emplace(folder, std::multimap<std::string, std::string>()).first;
            auto& byKey = listed->second;
            ListNames(folder, [&](const char* name) { byKey.emplace(FoldedKey(name), name); });
        }
        const auto range = listed->second.equal_range(FoldedKey(base));
        for (auto it = range.first; it != range.second; ++it) {
            if (SameNameIgnoringAsciiCase(it->second.c_str(), base)) names.push_back(it->second);
        }
    } else {
        held.unlock();
        ListNames(folder, [&](const char* name) {
            if (SameNameIgnoringAsciiCase(name, base)) names.emplace_back(name);
        });
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Splits `name` at its last '/': the folder part keeps the slash.
std::string FolderOf(const char* name, const char*& base) {
    const char* slash = std::strrchr(name, '/');
    base = slash == nullptr ? name : slash + 1;
    return std::string(name, static_cast<std::size_t>(base - name));
}

// A folder or FIFO of that very name is no file of that name either.
bool NoSuchFile(int error) { return error == ENOENT || error == EISDIR || error == EINVAL; }

// The first regular file of the folder whose name matches ignoring case,
// opened, with its name. When none opens but one is there that could not
// be read (its mode forbids it), that one's reason and name, so that an
// unreadable palette is never taken for a missing one.
OpenedFile OpenIgnoringCase(const char* name, std::string* opened) {
    const char* base = nullptr;
    const std::string prefix = FolderOf(name, base);
    OpenedFile failed{nullptr, ENOENT};
    for (const std::string& match : NamesMatching(prefix.empty() ? "." : prefix, base)) {
        if (match == base) continue;  // tried already
        const OpenedFile file = OpenRegularFile((prefix + match).c_str());
        if (file.stream == nullptr) {
            if (NoSuchFile(failed.error) && !NoSuchFile(file.error)) {
                failed = file;
                if (opened != nullptr) *opened = match;
            }
            continue;
        }
        if (opened != nullptr) *opened = match;
        return file;
    }
    return failed;
}

OpenedFile Open(const char* name, std::string* foldedBase) {
    const OpenedFile exact = OpenRegularFile(name);
    if (exact.stream != nullptr || !NoSuchFile(exact.error) || *name == '\0') return exact;
    const OpenedFile folded = OpenIgnoringCase(name, foldedBase);
    return folded.stream != nullptr || !NoSuchFile(folded.error) ? folded : exact;
}

}  // namespace

const NameRules& BuildNameRules() { return kPosixRules; }

OpenedFile OpenNamedFile(const char* name) { return Open(name, nullptr); }

void UseNameOfFileOpened(char* name) {
    std::string base;
    const OpenedFile file = Open(name, &base);
    if (file.stream != nullptr) std::fclose(file.stream);
    if (base.empty()) return;
    char* slash = std::strrchr(name, '/');
    char* at = slash == nullptr ? name : slash + 1;
    if (std::strlen(at) == base.size()) std::memcpy(at, base.data(), base.size());
}

void CloseNamedFile(std::FILE* stream) { std::fclose(stream); }

void KeepFolderListings() {
    const std::lock_guard<std::mutex> held(Kept().lock);
    Kept().on = true;
}

bool FollowLink(const char* name, char* target, std::size_t capacity) {
    struct stat status {};
    if (lstat(name, &status) != 0 || !S_ISLNK(status.st_mode)) return false;
    char* resolved = realpath(name, nullptr);
    if (resolved == nullptr) return false;
    const std::size_t length = std::strlen(resolved);
    const bool fits = length < capacity;
    if (fits) std::memcpy(target, resolved, length + 1);
    std::free(resolved);
    return fits;
}
