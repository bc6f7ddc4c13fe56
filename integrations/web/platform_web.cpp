// The browser's platform: names follow the POSIX rules of the paths a
// browser gives for dropped files ('/' only, no lead bytes), and a name
// opens one of the call's dropped files (web_files.h) as a stream whose
// bytes the page reads on request, only those the decode asks for.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "eel/palette.h"
#include "platform/ascii_case.h"
#include "platform/platform.h"
#include "page_file.h"
#include "web_files.h"

namespace {

bool NoLeadBytes(unsigned char) { return false; }

const NameRules kWebRules = {NoLeadBytes, false, '/', kPathBufferSize};

// The set of the call under way: a module instance runs on one thread (a
// worker), and the set is cleared when its call returns.
CallFiles* g_current = nullptr;

// Where a stream of one dropped file stands: the file's bytes read as
// every page file's are (page_file.h), from where the stream is.
struct Cookie {
    PageFile file;
    double at = 0;
};

ssize_t ReadCookie(void* opaque, char* into, std::size_t count) {
    auto* cookie = static_cast<Cookie*>(opaque);
    const std::size_t got =
        cookie->file.ReadAt(static_cast<std::uint64_t>(cookie->at), reinterpret_cast<std::uint8_t*>(into), count);
    cookie->at += static_cast<double>(got);
    return static_cast<ssize_t>(got);
}

int SeekCookie(void* opaque, off_t* offset, int whence) {
    auto* cookie = static_cast<Cookie*>(opaque);
    std::uint64_t size = 0;
    cookie->file.Size(size);
    const double base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? cookie->at : static_cast<double>(size);
    const double to = base + static_cast<double>(*offset);
    if (to < 0) return -1;
    cookie->at = to;
    *offset = static_cast<off_t>(to);
    return 0;
}

int CloseCookie(void* opaque) {
    delete static_cast<Cookie*>(opaque);
    return 0;
}

// The folder part of a name, its slash included.
std::size_t FolderLength(const char* name) {
    const char* slash = std::strrchr(name, '/');
    return slash == nullptr ? 0 : static_cast<std::size_t>(slash - name) + 1;
}

}  // namespace

CallFiles::CallFiles(const char* names, const std::uint32_t* starts, const double* sizes, std::uint32_t count)
    : names_(names), starts_(starts), sizes_(sizes), count_(std::min(count, kMostFiles)), outer_(g_current) {
    g_current = this;
}

CallFiles::~CallFiles() { g_current = outer_; }

CallFiles* CallFiles::Current() { return g_current; }

const char* CallFiles::Name(int index) const { return names_ + starts_[index]; }

double CallFiles::Size(int index) const { return sizes_[index]; }

std::uint32_t CallFiles::LowerBound(const char* key, std::size_t length) const {
    std::uint32_t low = 0, high = count_;
    while (low < high) {
        const std::uint32_t middle = low + (high - low) / 2;
        if (std::strncmp(names_ + starts_[middle], key, length) < 0) low = middle + 1;
        else high = middle;
    }
    return low;
}

// The names of one folder lie together in byte order, after the folder's
// own prefix (a name in a folder within it never matches: its '/' is no
// letter); the first that matches ignoring case is the first in byte
// order, as the Linux builds choose.
int CallFiles::Resolve(const char* name) const {
    const std::uint32_t exact = LowerBound(name, std::strlen(name) + 1);
    if (exact < count_ && std::strcmp(Name(static_cast<int>(exact)), name) == 0) return static_cast<int>(exact);
    if (*name == '\0') return -1;
    const std::size_t folder = FolderLength(name);
    for (std::uint32_t i = LowerBound(name, folder); i < count_; ++i) {
        const char* candidate = Name(static_cast<int>(i));
        if (std::strncmp(candidate, name, folder) != 0) break;  // past the folder
        if (SameNameIgnoringAsciiCase(candidate + folder, name + folder)) return static_cast<int>(i);
    }
    return -1;
}

void CallFiles::NoteOpened(int index) {
    for (int& slot : opened) {
        if (slot == index) return;
        if (slot == -1) {
            slot = index;
            return;
        }
    }
}

const NameRules& BuildNameRules() { return kWebRules; }

OpenedFile OpenNamedFile(const char* name) {
    CallFiles* files = CallFiles::Current();
    const int index = files == nullptr ? -1 : files->Resolve(name);
    if (index < 0) return {nullptr, ENOENT};
    files->NoteOpened(index);
    auto* cookie = new (std::nothrow) Cookie{PageFile(index, files->Size(index))};
    if (cookie == nullptr) return {nullptr, ENOMEM};
    std::FILE* stream = fopencookie(cookie, "rb", {ReadCookie, nullptr, SeekCookie, CloseCookie});
    if (stream == nullptr) {
        delete cookie;
        return {nullptr, ENOMEM};
    }
    return {stream, 0};
}

void CloseNamedFile(std::FILE* stream) {
    if (stream != nullptr) std::fclose(stream);
}

void UseNameOfFileOpened(char* name) {
    CallFiles* files = CallFiles::Current();
    const int index = files == nullptr ? -1 : files->Resolve(name);
    if (index < 0) return;
    const char* opened = files->Name(index);
    if (std::strlen(opened) == std::strlen(name)) std::memcpy(name, opened, std::strlen(opened));
}

bool FollowLink(const char*, char*, std::size_t) { return false; }
