#include "archive_reader.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "stored_name.h"
#include "xz_stream.h"
#if !defined(_WIN32)
#include <locale.h>
#endif

namespace {

// Whether the last 64 KiB and 22 bytes (the longest comment and the end
// record) hold the mark of a ZIP's end record, as one with data before it
// (a self-extracting one) has.
bool HasZipEnd(ByteSource& bytes, std::uint64_t size) {
    constexpr std::size_t kMostEndBytes = 65535 + 22;
    const std::size_t length = static_cast<std::size_t>(std::min<std::uint64_t>(size, kMostEndBytes));
    if (length < 22) return false;
    const std::unique_ptr<std::uint8_t[]> tail(new std::uint8_t[length]);  // no need to clear it first
    const std::size_t got = bytes.ReadAt(size - length, tail.get(), length);
    for (std::size_t at = 0; at + 4 <= got;) {
        const void* p = std::memchr(tail.get() + at, 'P', got - at);
        if (!p) return false;
        at = static_cast<std::size_t>(static_cast<const std::uint8_t*>(p) - tail.get());
        if (at + 4 <= got && std::memcmp(tail.get() + at, "PK\x05\x06", 4) == 0) return true;
        ++at;
    }
    return false;
}

// Whether this build's libarchive can decode names from code page 932 (it
// can where it has iconv or Windows' code pages; the browser's build has
// neither).
bool LhaNamesDecoded() {
    static const bool decoded = [] {
        archive* probe = archive_read_new();
        if (!probe) return false;
        archive_read_support_format_lha(probe);
        const bool ok = archive_read_set_format_option(probe, "lha", "hdrcharset", "CP932") == ARCHIVE_OK;
        archive_read_free(probe);
        return ok;
    }();
    return decoded;
}

// The library turns names an archive calls Unicode (7z, UTF-8 ZIP, pax)
// into the locale's charset, and drops those that do not fit, as every
// name beyond ASCII in the C locale. Read in a UTF-8 locale, they come out
// as UTF-8 whatever the program's locale. An LZH name it cannot decode
// from Shift-JIS it still turns into wide characters by the locale, and
// refuses the header when that fails, as UTF-8 does for Shift-JIS: such
// names are read in the C library's C locale, which in the browser's build
// (musl) maps every byte to a character of its own and back, so they come
// out as the bytes stored.
class NamesLocale {
public:
    explicit NamesLocale(bool bytes) {
#if !defined(_WIN32)
        static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
        static const locale_t c = newlocale(LC_CTYPE_MASK, "C", locale_t{});
        const locale_t wanted = bytes ? c : utf8;
        if (wanted) before_ = uselocale(wanted);
#else
        (void)bytes;
#endif
    }
    ~NamesLocale() {
#if !defined(_WIN32)
        if (before_) uselocale(before_);
#endif
    }
    NamesLocale(const NamesLocale&) = delete;
    NamesLocale& operator=(const NamesLocale&) = delete;

private:
#if !defined(_WIN32)
    locale_t before_{};
#endif
};

la_ssize_t ReadBytes(archive* a, void* data, const void** buffer) {
    ArchiveReader& r = *static_cast<ArchiveReader*>(data);
    *buffer = r.buffer_;
    la_ssize_t got = 0;
    if (r.xz_) {
        // What the library sees is the tar inside, decompressed here.
        const long given = r.xz_->Read(r.buffer_, sizeof r.buffer_);
        if (given < 0) {
            archive_set_error(a, r.xz_->MemoryWanting() ? ENOMEM : EINVAL, "%s", r.xz_->Problem().c_str());
            return -1;
        }
        r.xzBytes_ += static_cast<std::uint64_t>(given);
        got = given;
    } else {
        if (r.position_ >= r.size_) return 0;
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof r.buffer_, r.size_ - r.position_));
        const std::size_t read = r.bytes_->ReadAt(r.position_, r.buffer_, want);
        if (read == 0) {
            // Short of the size it gave: the source failed, not an end.
            archive_set_error(a, EIO, "the archive stopped giving bytes before its end");
            return -1;
        }
        r.position_ += read;
        got = static_cast<la_ssize_t>(read);
    }
    // A gzip or bzip2 stream is decompressed by the library between these
    // calls: its count is checked here, as often as it needs bytes.
    if (r.OverWork()) {
        archive_set_error(a, ERANGE, "%s", r.refusal_.c_str());
        return -1;
    }
    return got;
}

la_int64_t SkipBytes(archive*, void* data, la_int64_t request) {
    ArchiveReader& r = *static_cast<ArchiveReader*>(data);
    if (request <= 0) return 0;
    const std::uint64_t skipped = std::min<std::uint64_t>(static_cast<std::uint64_t>(request), r.size_ - r.position_);
    r.position_ += skipped;
    return static_cast<la_int64_t>(skipped);
}

la_int64_t SeekBytes(archive*, void* data, la_int64_t offset, int whence) {
    ArchiveReader& r = *static_cast<ArchiveReader*>(data);
    const la_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<la_int64_t>(r.position_)
                                                                         : static_cast<la_int64_t>(r.size_);
    // Sizes of real sources are far below 2^62: no sum here can wrap.
    if (offset < -base || offset > static_cast<la_int64_t>(r.size_) - base) return ARCHIVE_FATAL;
    r.position_ = static_cast<std::uint64_t>(base + offset);
    return static_cast<la_int64_t>(r.position_);
}

// Which of the formats read could claim the bytes, from the marks each
// reader of the library bids on, so that only those are registered:
// setting up every reader for each file costs more than reading a small
// archive, and most files a converter meets are none. Each test is looser
// than the library's own bid, which still decides.
enum Candidate : unsigned {
    kCompressed = 1,  // gzip or bzip2: a tar inside, nothing else
    kZip = 2,
    kLha = 4,
    kSevenZip = 8,
    kTar = 16,
    kXz = 32,  // xz around a tar, decompressed by XzStream
};

// A tar's first block: 512 bytes whose checksum field holds octal digits,
// spaces or NULs (a run of zero blocks, an empty tar, too).
bool MayBeTar(const std::uint8_t* head, std::size_t got) {
    if (got < 512) return false;
    for (std::size_t i = 148; i < 156; ++i)
        if (!(head[i] == ' ' || head[i] == 0 || (head[i] >= '0' && head[i] <= '7'))) return false;
    return true;
}

// The format whose own signature the first bytes are (ARCHIVE_FORMAT_*;
// TAR for the compressions read only around a tar), 0 when none: marks no
// other kind of file starts with, unlike a ZIP's end record or a bare
// tar. Such bytes that the library cannot open are that archive, damaged
// (cut short, mostly), not some file of another kind.
int SignedFormat(ByteSource& bytes) {
    std::uint8_t head[7] = {};
    const std::size_t got = bytes.ReadAt(0, head, sizeof head);
    const auto starts = [&](const char* mark, std::size_t length) {
        return got >= length && std::memcmp(head, mark, length) == 0;
    };
    if (starts("\x1F\x8B\x08", 3) || (starts("BZh", 3) && got >= 4 && head[3] >= '1' && head[3] <= '9') ||
        StartsAsXz(head, got))
        return ARCHIVE_FORMAT_TAR;
    if (starts("7z\xBC\xAF\x27\x1C", 6)) return ARCHIVE_FORMAT_7ZIP;
    if (starts("PK\x03\x04", 4)) return ARCHIVE_FORMAT_ZIP;
    // An LZH header's method, at its third byte: -lh0- to -lh7-, -lhd-, -lzs-, -lz4-, -lz5-.
    const char method = static_cast<char>(head[5]);
    const bool lh = got >= 7 && std::memcmp(head + 2, "-lh", 3) == 0 && ((method >= '0' && method <= '7') || method == 'd');
    const bool lz = got >= 7 && std::memcmp(head + 2, "-lz", 3) == 0 && (method == 's' || method == '4' || method == '5');
    if ((lh || lz) && head[6] == '-') return ARCHIVE_FORMAT_LHA;
    return 0;
}

// Why a 7z of `size` bytes cannot be read when the library says nothing:
// its start header (32 bytes) says where its header lies; "" when that
// lies within the file.
std::string SevenZipCut(ByteSource& bytes, std::uint64_t size) {
    std::uint8_t start[32];
    if (size < sizeof start || bytes.ReadAt(0, start, sizeof start) != sizeof start) return "it ends inside its first 32 bytes (cut short)";
    std::uint64_t offset = 0, length = 0;
    for (unsigned i = 8; i-- > 0;) {
        offset = offset << 8 | start[12 + i];
        length = length << 8 | start[20 + i];
    }
    const std::uint64_t room = size - sizeof start;
    if (offset > room || length > room - offset) return "it ends before its header does (cut short)";
    return "";
}

unsigned CandidatesOf(ByteSource& bytes, std::uint64_t size) {
    std::uint8_t head[512] = {};
    const std::size_t got = bytes.ReadAt(0, head, sizeof head);
    const auto starts = [&](const char* mark, std::size_t length) {
        return got >= length && std::memcmp(head, mark, length) == 0;
    };
    if (starts("\x1F\x8B", 2) || starts("BZh", 3)) return kCompressed | kTar;
    if (StartsAsXz(head, got)) return kXz | kTar;
    // A program with an archive appended (a self-extracting one).
    const bool program = starts("MZ", 2) || starts("\x7F" "ELF", 4);
    unsigned c = MayBeTar(head, got) ? unsigned{kTar} : 0u;
    if (program || (got >= 7 && head[2] == '-' && head[3] == 'l' && head[6] == '-')) c |= kLha;
    if (program || starts("7z\xBC\xAF\x27\x1C", 6)) c |= kSevenZip;
    if (starts("PK", 2) || HasZipEnd(bytes, size)) c |= kZip;
    return c;
}

}  // namespace

ArchiveReader::ArchiveReader(ByteSource& bytes, const ArchiveBounds& bounds) : bytes_(&bytes), bounds_(bounds) {}

ArchiveReader::~ArchiveReader() { Close(); }

void ArchiveReader::Close() {
    if (archive_) archive_read_free(archive_);
    archive_ = nullptr;
    xz_.reset();
}

bool ArchiveReader::Open() {
    Close();
    position_ = 0;
    refusal_.clear();
    xzBytes_ = 0;
    entryBytes_ = 0;
    inEntry_ = false;
    if (!bytes_->Size(size_) || size_ > (std::uint64_t{1} << 62)) return false;
    const std::uint64_t perByte = bounds_.workPerByte;
    const std::uint64_t scaled = perByte != 0 && size_ > UINT64_MAX / perByte ? UINT64_MAX : size_ * perByte;
    workBound_ = std::max(bounds_.workFloor, scaled);
    // The same bytes each pass: the candidates are found once.
    if (!candidatesFound_) {
        candidates_ = CandidatesOf(*bytes_, size_);
        signature_ = SignedFormat(*bytes_);
    }
    candidatesFound_ = true;
    if (candidates_ == 0) return false;
    const NamesLocale names(NamesAsBytes());
    archive_ = archive_read_new();
    if (!archive_) return false;
    if (candidates_ & kTar) archive_read_support_format_tar(archive_);
    if (candidates_ & kCompressed) {
        archive_read_support_filter_gzip(archive_);
        archive_read_support_filter_bzip2(archive_);
    }
    if (candidates_ & kXz) xz_ = std::make_unique<XzStream>(*bytes_, size_, bounds_.decoderMemory);
    if (candidates_ & kLha) {
        archive_read_support_format_lha(archive_);
        // LZH names are decoded or the header refused: as the Shift-JIS of
        // the X680x0 and MS-DOS (where the build cannot convert it, as the
        // library would by default).
        archive_read_set_format_option(archive_, "lha", "hdrcharset", "CP932");
    }
    if (candidates_ & kZip) archive_read_support_format_zip(archive_);
    if (candidates_ & kSevenZip) archive_read_support_format_7zip(archive_);
    archive_read_set_callback_data(archive_, this);
    archive_read_set_read_callback(archive_, ReadBytes);
    // The tar inside an xz stream is read forward only.
    if (!xz_) {
        archive_read_set_skip_callback(archive_, SkipBytes);
        archive_read_set_seek_callback(archive_, SeekBytes);
    }
    if (archive_read_open1(archive_) != ARCHIVE_OK) {
        // An archive that asks for more memory than there is, or than a
        // bound gives, is named as such: not taken for some other file; so
        // is one plainly signed that the library cannot open (one cut
        // shorter than its read-ahead fails here, not at a header).
        if (refusal_.empty() && archive_errno(archive_) == ENOMEM) refusal_ = Error();
        if (refusal_.empty() && signature_ != 0) refusal_ = UnopenedReason();
        Close();
        return false;
    }
    return true;
}

std::string ArchiveReader::UnopenedReason() {
    // EILSEQ: no reader of the library took the bytes; any other failure
    // says what went wrong.
    if (archive_errno(archive_) != EILSEQ) return Error();
    if (signature_ != ARCHIVE_FORMAT_TAR) return "its first header cannot be read: the file ends, or is damaged, before it does";
    // A whole compressed stream of something else (gzipped text) is no
    // archive; one that stops short of its end is a tar cut short.
    return xz_ ? XzStreamCut() : CompressedStreamCut();
}

// Decompresses on from where the tar reader gave up: the xz stream's own
// problem, "" when it goes on or ends whole.
std::string ArchiveReader::XzStreamCut() {
    std::uint8_t scratch[4096];
    return xz_->Read(scratch, sizeof scratch) < 0 && !xz_->MemoryWanting() ? xz_->Problem() : "";
}

// Reads the start of the gzip or bzip2 stream once more as plain data: the
// library's complaint when it ends short of a tar header's 512 bytes, ""
// when it gives them (what they are is no tar) or ends whole before (a
// small file of something else); when the library takes no compressed
// stream at all, its first bytes are cut.
std::string ArchiveReader::CompressedStreamCut() {
    archive* raw = archive_read_new();
    if (!raw) return "";
    archive_read_support_filter_gzip(raw);
    archive_read_support_filter_bzip2(raw);
    archive_read_support_format_raw(raw);
    archive_read_set_callback_data(raw, this);
    archive_read_set_read_callback(raw, ReadBytes);
    position_ = 0;
    std::string cut;
    archive_entry* entry = nullptr;
    if (archive_read_open1(raw) != ARCHIVE_OK || archive_filter_count(raw) < 2) {
        cut = "it ends before its compressed data begins";
    } else if (archive_read_next_header(raw, &entry) == ARCHIVE_OK) {
        for (std::uint64_t read = 0; read < 512;) {
            const void* block = nullptr;
            std::size_t size = 0;
            la_int64_t offset = 0;
            const int result = archive_read_data_block(raw, &block, &size, &offset);
            if (result == ARCHIVE_EOF) break;
            if (result < ARCHIVE_WARN) {
                const char* text = archive_error_string(raw);
                cut = text ? text : "it ends before its compressed data does";
                break;
            }
            read += size;
        }
    }
    archive_read_free(raw);
    return cut;
}

bool ArchiveReader::OverWork() {
    std::uint64_t work = std::max(entryBytes_, xzBytes_);
    if (archive_ && archive_filter_count(archive_) > 1) {
        work = std::max(work, static_cast<std::uint64_t>(archive_filter_bytes(archive_, 0)));
    }
    if (work <= workBound_) return false;
    if (refusal_.empty()) {
        refusal_ = "the archive expands past " + std::to_string(workBound_ >> 20) +
                   " MiB, the most read from one of its size (" + std::to_string(bounds_.workPerByte) +
                   " times its size, " + std::to_string(bounds_.workFloor >> 20) +
                   " MiB at least)";
    }
    return true;
}

// The rest of the current entry's data, read and counted where skipping it
// would decompress it anyway (a compressed tar; a 7z's solid block), so
// that no skip costs more than the bound.
bool ArchiveReader::DrainEntry() {
    const bool compressed = xz_ || archive_filter_count(archive_) > 1 ||
                            (archive_format(archive_) & ARCHIVE_FORMAT_BASE_MASK) == ARCHIVE_FORMAT_7ZIP;
    if (!compressed) return true;
    for (;;) {
        const void* block = nullptr;
        std::size_t size = 0;
        la_int64_t offset = 0;
        const int result = archive_read_data_block(archive_, &block, &size, &offset);
        if (result == ARCHIVE_EOF) return true;
        if (result < ARCHIVE_WARN) return false;
        entryBytes_ += size;
        if (OverWork()) return false;
    }
}

ArchiveStep ArchiveReader::Next(archive_entry*& entry) {
    if (!archive_ || !refusal_.empty()) return ArchiveStep::Damaged;
    const NamesLocale names(NamesAsBytes());
    if (inEntry_ && !DrainEntry()) return ArchiveStep::Damaged;
    inEntry_ = false;
    const int result = archive_read_next_header(archive_, &entry);
    if (result == ARCHIVE_EOF) return ArchiveStep::End;
    // A warning (a name not in the locale's charset, say) still gives the entry.
    if (result == ARCHIVE_OK || result == ARCHIVE_WARN) {
        inEntry_ = true;
        return ArchiveStep::Entry;
    }
    return ArchiveStep::Damaged;
}

long ArchiveReader::Read(std::uint8_t* into, std::size_t count) {
    if (!archive_ || !refusal_.empty()) return -1;
    const la_ssize_t got = archive_read_data(archive_, into, count);
    if (got < 0) return -1;
    entryBytes_ += static_cast<std::uint64_t>(got);
    return OverWork() ? -1 : static_cast<long>(got);
}

namespace {

NameForm FormOf(int format) {
    switch (format & ARCHIVE_FORMAT_BASE_MASK) {
        case ARCHIVE_FORMAT_LHA: return NameForm::ShiftJis;
        case ARCHIVE_FORMAT_7ZIP: return NameForm::Unicode;
        default: return NameForm::AsFlagged;
    }
}

}  // namespace

std::string ArchiveReader::Name(archive_entry* entry) const {
    const NamesLocale names(NamesAsBytes());
    return StoredName(entry, FormOf(Format()));
}

bool ArchiveReader::NamesAsBytes() const { return (candidates_ & kLha) != 0 && !LhaNamesDecoded(); }

int ArchiveReader::Format() const {
    const int found = archive_ ? archive_format(archive_) : 0;
    return found != 0 ? found : signature_;
}

std::string ArchiveReader::EntryRefusal(archive_entry* entry) {
    if ((Format() & ARCHIVE_FORMAT_BASE_MASK) != ARCHIVE_FORMAT_ZIP) return "";
    if (!lzmaFound_) lzmaNeeds_ = ZipLzmaNeeds(*bytes_, size_);
    lzmaFound_ = true;
    if (lzmaNeeds_.empty()) return "";
    const std::string name = Name(entry);
    const auto mebibytes = [](std::uint64_t bytes) { return std::to_string((bytes + (1u << 20) - 1) >> 20) + " MiB"; };
    for (const ZipLzmaNeed& need : lzmaNeeds_) {
        if (need.name == name && need.memory > bounds_.decoderMemory) {
            return "its LZMA compression needs " + mebibytes(need.memory) + " of memory, more than the " +
                   mebibytes(bounds_.decoderMemory) + " allowed";
        }
    }
    return "";
}

bool ArchiveReader::Encrypted() const { return archive_ && archive_read_has_encrypted_entries(archive_) > 0; }

std::string ArchiveReader::Error() const {
    if (!refusal_.empty()) return refusal_;
    const char* text = archive_ ? archive_error_string(archive_) : nullptr;
    std::string said = text ? text : "";
    // Some of the library's texts end in a line break; a message is one line.
    while (!said.empty() && (said.back() == '\n' || said.back() == ' ')) said.pop_back();
    if (said.empty() && (Format() & ARCHIVE_FORMAT_BASE_MASK) == ARCHIVE_FORMAT_7ZIP) said = SevenZipCut(*bytes_, size_);
    return said.empty() ? "the archive cannot be read" : said;
}
