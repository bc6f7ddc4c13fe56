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

unsigned char FoldAscii(unsigned char c) { return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 'a' + 'A') : c; }

// The case order's key: the folder exactly, then the rest ignoring ASCII
// case. Names that SameNameIgnoringAsciiCase takes for one compare equal
// here, so they lie together.
int CompareInCaseOrder(const char* a, const char* b) {
    const std::size_t folderA = FolderLength(a), folderB = FolderLength(b);
    const int folders = std::strncmp(a, b, std::min(folderA, folderB));
    if (folders != 0 || folderA != folderB) return folders != 0 ? folders : folderA < folderB ? -1 : 1;
    for (const char *x = a + folderA, *y = b + folderB;; ++x, ++y) {
        const unsigned char u = FoldAscii(static_cast<unsigned char>(*x)), v = FoldAscii(static_cast<unsigned char>(*y));
        if (u != v) return u < v ? -1 : 1;
        if (u == 0) return 0;
    }
}

}  // namespace

CallFiles::CallFiles(const char* names, const std::uint32_t* starts, const double* sizes,
                     const std::uint32_t* caseOrder, std::uint32_t count)
    : names_(names), starts_(starts), sizes_(sizes), caseOrder_(caseOrder), count_(std::min(count, kMostFiles)),
      outer_(g_current) {
    g_current = this;
}

void CallFiles::SortInCaseOrder(const char* names, const std::uint32_t* starts, std::uint32_t count,
                                std::uint32_t* order) {
    for (std::uint32_t i = 0; i < count; ++i) order[i] = i;
    std::sort(order, order + count, [&](std::uint32_t a, std::uint32_t b) {
        const int c = CompareInCaseOrder(names + starts[a], names + starts[b]);
        return c != 0 ? c < 0 : a < b;
    });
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

// The exact name by halving the byte order; else, by halving the case
// order, the run of names that may match ignoring case, in index order:
// the first that matches is the first in byte order, as the Linux builds
// choose (a name in a folder within it never matches: its '/' is no
// letter).
int CallFiles::Resolve(const char* name) const {
    const std::uint32_t exact = LowerBound(name, std::strlen(name) + 1);
    if (exact < count_ && std::strcmp(Name(static_cast<int>(exact)), name) == 0) return static_cast<int>(exact);
    if (*name == '\0' || caseOrder_ == nullptr) return -1;
    const std::uint32_t* const end = caseOrder_ + count_;
    const std::uint32_t* run = std::lower_bound(caseOrder_, end, name, [&](std::uint32_t index, const char* key) {
        return CompareInCaseOrder(Name(static_cast<int>(index)), key) < 0;
    });
    for (; run != end && CompareInCaseOrder(Name(static_cast<int>(*run)), name) == 0; ++run) {
        if (SameNameIgnoringAsciiCase(Name(static_cast<int>(*run)), name)) return static_cast<int>(*run);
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
