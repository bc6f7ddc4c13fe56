// Archives of every format and filter the containers read, written into
// memory by libarchive's own writer from a list of entries, for the
// container tests' fixtures.
#pragma once

#include <archive.h>
#include <archive_entry.h>

#include <cstdint>
#include <string>
#include <vector>

namespace archivewriter {

using Bytes = std::vector<std::uint8_t>;

enum class Format { Zip, SevenZip, Tar };
enum class Filter { None, Gzip, Bzip2, Xz };

struct Item {
    std::string name;  // a folder's ends in '/'
    Bytes data;
};

inline la_ssize_t Append(archive*, void* out, const void* bytes, size_t count) {
    const auto* from = static_cast<const std::uint8_t*>(bytes);
    static_cast<Bytes*>(out)->insert(static_cast<Bytes*>(out)->end(), from, from + count);
    return static_cast<la_ssize_t>(count);
}

// The archive's bytes; empty if libarchive refused any step.
inline Bytes Write(Format format, Filter filter, const std::vector<Item>& items) {
    Bytes out;
    archive* a = archive_write_new();
    int ok = format == Format::Zip        ? archive_write_set_format_zip(a)
             : format == Format::SevenZip ? archive_write_set_format_7zip(a)
                                          : archive_write_set_format_ustar(a);
    if (filter == Filter::Gzip) ok |= archive_write_add_filter_gzip(a);
    if (filter == Filter::Bzip2) ok |= archive_write_add_filter_bzip2(a);
    if (filter == Filter::Xz) ok |= archive_write_add_filter_xz(a);
    ok |= archive_write_open(a, &out, nullptr, Append, nullptr);
    for (const Item& item : items) {
        archive_entry* entry = archive_entry_new();
        const bool folder = !item.name.empty() && item.name.back() == '/';
        archive_entry_set_pathname(entry, item.name.c_str());
        archive_entry_set_filetype(entry, folder ? AE_IFDIR : AE_IFREG);
        archive_entry_set_perm(entry, folder ? 0755 : 0644);
        archive_entry_set_size(entry, static_cast<la_int64_t>(item.data.size()));
        archive_entry_set_mtime(entry, 733924860, 0);
        ok |= archive_write_header(a, entry);
        if (!item.data.empty() &&
            archive_write_data(a, item.data.data(), item.data.size()) != static_cast<la_ssize_t>(item.data.size()))
            ok = ARCHIVE_FATAL;
        archive_entry_free(entry);
    }
    ok |= archive_write_close(a);
    archive_write_free(a);
    if (ok != ARCHIVE_OK) out.clear();
    return out;
}

}  // namespace archivewriter
