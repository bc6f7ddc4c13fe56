// The files one call into the page's module may open: the dropped files'
// names (UTF-8, '/' between folders) and their sizes; the bytes are read on
// request through the page's import ecg_file_read. The set belongs to the
// call: a CallFiles on the call's stack makes it the one the platform seam
// (platform_web.cpp) opens from, and forgets it when the call returns, so
// nothing is kept between calls. Opening a name follows the Linux builds'
// rule: that exact name, else the first name of the same folder, in byte
// order, that matches it ignoring ASCII case. Both are found by halving, so
// a call costs no more with a folder of 100,000 names than with one of ten.
#pragma once

#include <cstddef>
#include <cstdint>

class CallFiles {
public:
    // `names`: `count` NUL-terminated names, file i's at names + starts[i],
    // in byte order (strcmp), so that a name is found by halving; `sizes`:
    // each file's size in bytes; `caseOrder`: the files' indices as
    // SortInCaseOrder leaves them. All stay the caller's.
    CallFiles(const char* names, const std::uint32_t* starts, const double* sizes, const std::uint32_t* caseOrder,
              std::uint32_t count);

    // Fills `order` with 0 .. count - 1 sorted by folder (exactly), then by
    // the name within it ignoring ASCII case, then by index: the order in
    // which a name in any case is found by halving. Done once for a set of
    // names that many calls share.
    static void SortInCaseOrder(const char* names, const std::uint32_t* starts, std::uint32_t count,
                                std::uint32_t* order);
    ~CallFiles();
    CallFiles(const CallFiles&) = delete;
    CallFiles& operator=(const CallFiles&) = delete;

    // Whether `index` is one of the files.
    bool Holds(int index) const { return index >= 0 && static_cast<std::uint32_t>(index) < count_; }
    // The file `name` opens, or -1.
    int Resolve(const char* name) const;
    const char* Name(int index) const;
    double Size(int index) const;

    // The files opened so far in this call, each once, in the order first
    // opened: the palette candidates that were tried.
    static constexpr int kMostOpened = 4;
    int opened[kMostOpened] = {-1, -1, -1, -1};
    void NoteOpened(int index);

    // The set of the call under way, or nullptr outside a call.
    static CallFiles* Current();

private:
    static constexpr std::uint32_t kMostFiles = 1u << 20;
    // The first file whose name's first `length` bytes are not before
    // those of `key` in byte order.
    std::uint32_t LowerBound(const char* key, std::size_t length) const;
    const char* names_;
    const std::uint32_t* starts_;
    const double* sizes_;
    const std::uint32_t* caseOrder_;
    std::uint32_t count_;
    CallFiles* outer_;
};
