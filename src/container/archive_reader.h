// One pass of libarchive over a ByteSource: the archive's bytes reach the
// library only through read, skip and seek callbacks over the source, so
// every host's source (a file, memory, an entry of another container)
// serves, and no file is opened by name. Only the LZH, ZIP, 7z and tar
// formats are read (gzip, bzip2 and xz around a tar), never one that could
// claim any file. Names come as the archive's bytes (Name()). The reader
// frees what libarchive holds when destroyed; the source must outlive it.
//
// A pass is bounded (ArchiveBounds): the bytes it decompresses in all, and
// the memory an xz stream's decompressor may take. Past a bound the pass
// stops with a refusal that says which (Error()), as damage does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "eel/byte_source.h"
#include "zip_lzma.h"

struct archive;
struct archive_entry;
class XzStream;

struct ArchiveBounds {
    // What one pass may decompress: workPerByte bytes for each byte of the
    // archive, and never less than workFloor. The floor holds the largest
    // picture (2^30 pixels and its tail) with room for headers, from an
    // archive of any size; 64 to 1 is more than pictures compress to once
    // there are more than a GiB of them, and far less than a bomb's 1000
    // to 1 and more.
    std::uint64_t workFloor = (std::uint64_t{1} << 30) + (std::uint64_t{1} << 20);
    std::uint64_t workPerByte = 64;
    // An xz stream's decompressor: twice what its strongest preset needs
    // (xz -9, a 64 MiB dictionary); a header may ask for 4 GiB.
    std::uint64_t decoderMemory = std::uint64_t{128} << 20;
};

enum class ArchiveStep {
    Entry,    // the next entry's header was read
    End,      // the archive ends here, whole
    Damaged,  // it stops short here; Error() says why
};

class ArchiveReader {
public:
    explicit ArchiveReader(ByteSource& bytes, const ArchiveBounds& bounds = {});
    ~ArchiveReader();
    ArchiveReader(const ArchiveReader&) = delete;
    ArchiveReader& operator=(const ArchiveReader&) = delete;

    // Starts a pass from the first byte; false when the bytes are none of
    // the formats read (or cannot be read at all), or when they are one but
    // cannot be read within a bound or the memory there is, or are signed
    // as one (their first bytes) but cannot be opened: then Refusal() says
    // why.
    bool Open();
    // Why the last Open gave false for bytes that are an archive; "" else.
    const std::string& Refusal() const { return refusal_; }
    // Ends the pass, giving back what the library holds.
    void Close();
    // The next entry's header into `entry` (libarchive's, valid until the
    // next call). Its data is skipped unless read first (decompressed where
    // skipping cannot go round it, and counted).
    ArchiveStep Next(archive_entry*& entry);
    // Up to `count` bytes of the current entry's data: 0 at its end, -1 when
    // it is damaged (Error() says why).
    long Read(std::uint8_t* into, std::size_t count);
    // The name `entry` was stored under: its bytes as stored in ZIP and tar
    // (UTF-8 where the archive says so, as in 7z), and an LZH name, which
    // the library reads only by decoding it as Shift-JIS, in Shift-JIS
    // again; the same bytes in every build (stored_name.h), a Shift-JIS
    // pair ending in '\\' whole. Empty when there is none, or it cannot be
    // had.
    std::string Name(archive_entry* entry) const;
    // The format the first header was found in (ARCHIVE_FORMAT_*); before
    // one is, the format the first bytes are signed as, else 0.
    int Format() const;
    std::string Error() const;
    // Whether the library found the archive encrypted (its header, or an
    // entry), so that damage there is said as encryption.
    bool Encrypted() const;
    // Why `entry`'s data must not be read though its header is sound: a
    // ZIP LZMA entry whose decompressor would take more than the bound
    // (its header may ask for a 4 GiB dictionary); "" else.
    std::string EntryRefusal(archive_entry* entry);

    // The callbacks' state: where in the source the library reads next.
    ByteSource* bytes_;
    std::uint64_t size_ = 0;
    std::uint64_t position_ = 0;
    std::uint8_t buffer_[16 * 1024];
    std::unique_ptr<XzStream> xz_;  // decompressing an xz stream, during a pass
    std::uint64_t xzBytes_ = 0;     // what it gave
    std::string refusal_;           // a bound passed, or memory wanting

    // Whether this pass has decompressed more than its bound; once it has,
    // the refusal says so.
    bool OverWork();

private:
    bool DrainEntry();
    // Why bytes signed as an archive could not be opened: "" when they are
    // a whole compressed stream of something else than a tar.
    std::string UnopenedReason();
    std::string XzStreamCut();
    std::string CompressedStreamCut();

    archive* archive_ = nullptr;
    ArchiveBounds bounds_;
    std::uint64_t workBound_ = 0;   // this pass's
    std::uint64_t entryBytes_ = 0;  // the entries' data given out or drained
    bool inEntry_ = false;          // a header was read; its data may remain
    bool candidatesFound_ = false;
    unsigned candidates_ = 0;  // the formats the bytes could be in
    int signature_ = 0;        // the format they are signed as, if any
    bool lzmaFound_ = false;
    std::vector<ZipLzmaNeed> lzmaNeeds_;  // a ZIP's LZMA entries, once asked
    // Whether names are taken as the bytes stored (an LZH archive where the
    // build cannot decode Shift-JIS) rather than read as UTF-8.
    bool NamesAsBytes() const;
};
