#include "archive_reader.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cerrno>

#include "shift_jis.h"
#if !defined(_WIN32)
#include <locale.h>
#endif

namespace {

// The library turns names an archive calls Unicode (7z, UTF-8 ZIP, pax)
// into the locale's charset, and drops those that do not fit, as every
// name beyond ASCII in the C locale. Read in a UTF-8 locale, they come out
// as UTF-8 whatever the program's locale; names in no charset (Shift-JIS)
// are bytes the library does not convert either way.
class Utf8Names {
public:
    Utf8Names() {
#if !defined(_WIN32)
        static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
        if (utf8) before_ = uselocale(utf8);
#endif
    }
    ~Utf8Names() {
#if !defined(_WIN32)
        if (before_) uselocale(before_);
#endif
    }
    Utf8Names(const Utf8Names&) = delete;
    Utf8Names& operator=(const Utf8Names&) = delete;

private:
#if !defined(_WIN32)
    locale_t before_{};
#endif
};

la_ssize_t ReadBytes(archive* a, void* data, const void** buffer) {
    ArchiveReader& r = *static_cast<ArchiveReader*>(data);
    *buffer = r.buffer_;
    if (r.position_ >= r.size_) return 0;
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof r.buffer_, r.size_ - r.position_));
    const std::size_t got = r.bytes_->ReadAt(r.position_, r.buffer_, want);
    if (got == 0) {
        // Short of the size it gave: the source failed, not an end.
        archive_set_error(a, EIO, "the archive stopped giving bytes before its end");
        return -1;
    }
    r.position_ += got;
    return static_cast<la_ssize_t>(got);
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

}  // namespace

ArchiveReader::~ArchiveReader() { Close(); }

void ArchiveReader::Close() {
    if (archive_) archive_read_free(archive_);
    archive_ = nullptr;
}

bool ArchiveReader::Open() {
    Close();
    position_ = 0;
    if (!bytes_->Size(size_) || size_ > (std::uint64_t{1} << 62)) return false;
    const Utf8Names names;
    archive_ = archive_read_new();
    if (!archive_) return false;
    archive_read_support_format_lha(archive_);
    archive_read_support_format_zip(archive_);
    archive_read_support_format_7zip(archive_);
    archive_read_support_format_tar(archive_);
    archive_read_support_filter_gzip(archive_);
    archive_read_support_filter_bzip2(archive_);
    archive_read_support_filter_xz(archive_);
    // LZH names are decoded or the header refused: as the Shift-JIS of
    // the X680x0 and MS-DOS (where the build cannot convert it, as the
    // library would by default).
    archive_read_set_format_option(archive_, "lha", "hdrcharset", "CP932");
    archive_read_set_callback_data(archive_, this);
    archive_read_set_read_callback(archive_, ReadBytes);
    archive_read_set_skip_callback(archive_, SkipBytes);
    archive_read_set_seek_callback(archive_, SeekBytes);
    if (archive_read_open1(archive_) != ARCHIVE_OK) {
        Close();
        return false;
    }
    return true;
}

ArchiveStep ArchiveReader::Next(archive_entry*& entry) {
    if (!archive_) return ArchiveStep::Damaged;
    const Utf8Names names;
    const int result = archive_read_next_header(archive_, &entry);
    if (result == ARCHIVE_EOF) return ArchiveStep::End;
    // A warning (a name not in the locale's charset, say) still gives the entry.
    if (result == ARCHIVE_OK || result == ARCHIVE_WARN) return ArchiveStep::Entry;
    return ArchiveStep::Damaged;
}

long ArchiveReader::Read(std::uint8_t* into, std::size_t count) {
    if (!archive_) return -1;
    const la_ssize_t got = archive_read_data(archive_, into, count);
    return got < 0 ? -1 : static_cast<long>(got);
}

std::string ArchiveReader::Name(archive_entry* entry) const {
    const Utf8Names names;
    if ((Format() & ARCHIVE_FORMAT_BASE_MASK) == ARCHIVE_FORMAT_LHA) {
        const char* utf8 = archive_entry_pathname_utf8(entry);
        std::string sjis;
        if (utf8 && Utf8ToShiftJis(utf8, sjis)) return sjis;
    }
    const char* name = archive_entry_pathname(entry);
    if (!name) name = archive_entry_pathname_utf8(entry);
    return name ? name : "";
}

int ArchiveReader::Format() const { return archive_ ? archive_format(archive_) : 0; }

std::string ArchiveReader::Error() const {
    const char* text = archive_ ? archive_error_string(archive_) : nullptr;
    return text ? text : "the archive cannot be read";
}
