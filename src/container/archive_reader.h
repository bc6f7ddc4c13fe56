// One pass of libarchive over a ByteSource: the archive's bytes reach the
// library only through read, skip and seek callbacks over the source, so
// every host's source (a file, memory, an entry of another container)
// serves, and no file is opened by name. Only the LZH, ZIP, 7z and tar
// formats are read (gzip, bzip2 and xz around a tar), never one that could
// claim any file. Names come as the archive's bytes (Name()). The reader
// frees what libarchive holds when destroyed; the source must outlive it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "eel/byte_source.h"

struct archive;
struct archive_entry;

enum class ArchiveStep {
    Entry,    // the next entry's header was read
    End,      // the archive ends here, whole
    Damaged,  // it stops short here; Error() says why
};

class ArchiveReader {
public:
    explicit ArchiveReader(ByteSource& bytes) : bytes_(&bytes) {}
    ~ArchiveReader();
    ArchiveReader(const ArchiveReader&) = delete;
    ArchiveReader& operator=(const ArchiveReader&) = delete;

    // Starts a pass from the first byte; false when the bytes are none of
    // the formats read (or cannot be read at all).
    bool Open();
    // Ends the pass, giving back what the library holds.
    void Close();
    // The next entry's header into `entry` (libarchive's, valid until the
    // next call). Its data is skipped unless read first.
    ArchiveStep Next(archive_entry*& entry);
    // Up to `count` bytes of the current entry's data: 0 at its end, -1 when
    // it is damaged (Error() says why).
    long Read(std::uint8_t* into, std::size_t count);
    // The name `entry` was stored under: its bytes as stored in ZIP and tar
    // (UTF-8 where the archive says so, as in 7z), and an LZH name, which
    // the library reads only by decoding it as Shift-JIS, in Shift-JIS
    // again. Empty when there is none, or it cannot be had.
    std::string Name(archive_entry* entry) const;
    // The format the first header was found in (ARCHIVE_FORMAT_*), 0 before.
    int Format() const;
    std::string Error() const;
    // Whether the library found the archive encrypted (its header, or an
    // entry), so that damage there is said as encryption.
    bool Encrypted() const;

    // The callbacks' state: where in the source the library reads next.
    ByteSource* bytes_;
    std::uint64_t size_ = 0;
    std::uint64_t position_ = 0;
    std::uint8_t buffer_[16 * 1024];

private:
    archive* archive_ = nullptr;
    bool candidatesFound_ = false;
    unsigned candidates_ = 0;  // the formats the bytes could be in
    // Whether names are taken as the bytes stored (an LZH archive where the
    // build cannot decode Shift-JIS) rather than read as UTF-8.
    bool NamesAsBytes() const;
};
