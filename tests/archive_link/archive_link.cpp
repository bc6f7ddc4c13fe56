// Proves that ecg_libarchive links and reads in the build it was compiled
// for: archives made in memory (a ZIP deflated by zlib with a Shift-JIS
// name, tar compressed by liblzma and by libbz2) and an LZH (-lh5-) and a
// 7z (LZMA2) that archivers made at build time, each opened from memory
// with the formats and filters the programs use, every entry's name as raw
// bytes and its contents byte for byte. The Windows build prints the
// report and exits 0 or 1; the browser's build exports the check.
#include <archive.h>
#include <archive_entry.h>
#include <bzlib.h>
#include <lzma.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "archive_fixtures.h"

namespace {

using Bytes = std::vector<unsigned char>;

struct Entry {
  std::string name;  // raw bytes, as stored
  Bytes contents;
};

struct Case {
  std::string label;
  Bytes archive;
  std::vector<Entry> entries;
};

Bytes Pattern(size_t size, unsigned step) {
  Bytes bytes(size);
  for (size_t i = 0; i < size; i++) bytes[i] = static_cast<unsigned char>((i * step) % 251);
  return bytes;
}

void Put16(Bytes& out, unsigned value) {
  out.push_back(static_cast<unsigned char>(value));
  out.push_back(static_cast<unsigned char>(value >> 8));
}

void Put32(Bytes& out, uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

Bytes RawDeflate(const Bytes& data) {
  z_stream stream{};
  deflateInit2(&stream, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  Bytes out(deflateBound(&stream, static_cast<uLong>(data.size())));
  stream.next_in = const_cast<unsigned char*>(data.data());
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

// A ZIP of deflated entries, names with no UTF-8 flag (as the era's
// archivers wrote Shift-JIS), a central directory and its end record.
Bytes MakeZip(const std::vector<Entry>& entries) {
  Bytes out, directory;
  for (const Entry& entry : entries) {
    const Bytes packed = RawDeflate(entry.contents);
    const uint32_t crc = static_cast<uint32_t>(
        crc32(0, entry.contents.data(), static_cast<uInt>(entry.contents.size())));
    const uint32_t offset = static_cast<uint32_t>(out.size());
    auto common = [&](Bytes& to) {
      Put16(to, 20), Put16(to, 0), Put16(to, 8), Put16(to, 0), Put16(to, 0x21);
      Put32(to, crc), Put32(to, static_cast<uint32_t>(packed.size()));
      Put32(to, static_cast<uint32_t>(entry.contents.size()));
      Put16(to, static_cast<unsigned>(entry.name.size())), Put16(to, 0);
    };
    Put32(out, 0x04034b50);
    common(out);
    out.insert(out.end(), entry.name.begin(), entry.name.end());
    out.insert(out.end(), packed.begin(), packed.end());
    Put32(directory, 0x02014b50);
    Put16(directory, 20);
    common(directory);
    Put16(directory, 0), Put16(directory, 0), Put16(directory, 0), Put32(directory, 0);
    Put32(directory, offset);
    directory.insert(directory.end(), entry.name.begin(), entry.name.end());
  }
  const uint32_t start = static_cast<uint32_t>(out.size());
  out.insert(out.end(), directory.begin(), directory.end());
  Put32(out, 0x06054b50), Put16(out, 0), Put16(out, 0);
  Put16(out, static_cast<unsigned>(entries.size())), Put16(out, static_cast<unsigned>(entries.size()));
  Put32(out, static_cast<uint32_t>(directory.size())), Put32(out, start), Put16(out, 0);
  return out;
}

// A ustar archive: a header block per entry, its contents padded to 512,
// and the two empty blocks that end it.
Bytes MakeTar(const std::vector<Entry>& entries) {
  Bytes out;
  for (const Entry& entry : entries) {
    Bytes header(512, 0);
    std::snprintf(reinterpret_cast<char*>(&header[0]), 100, "%s", entry.name.c_str());
    std::snprintf(reinterpret_cast<char*>(&header[100]), 8, "%07o", 0644u);
    std::snprintf(reinterpret_cast<char*>(&header[108]), 8, "%07o", 0u);
    std::snprintf(reinterpret_cast<char*>(&header[116]), 8, "%07o", 0u);
    std::snprintf(reinterpret_cast<char*>(&header[124]), 12, "%011o", static_cast<unsigned>(entry.contents.size()));
    std::snprintf(reinterpret_cast<char*>(&header[136]), 12, "%011o", 0u);
    header[156] = '0';
    std::snprintf(reinterpret_cast<char*>(&header[257]), 8, "ustar");
    header[263] = '0', header[264] = '0';
    for (int i = 148; i < 156; i++) header[static_cast<size_t>(i)] = ' ';
    unsigned sum = 0;
    for (unsigned char byte : header) sum += byte;
    std::snprintf(reinterpret_cast<char*>(&header[148]), 8, "%06o", sum);
    out.insert(out.end(), header.begin(), header.end());
    out.insert(out.end(), entry.contents.begin(), entry.contents.end());
    out.resize((out.size() + 511) / 512 * 512, 0);
  }
  out.resize(out.size() + 1024, 0);
  return out;
}

Bytes Xz(const Bytes& data) {
  Bytes out(lzma_stream_buffer_bound(data.size()));
  size_t size = 0;
  lzma_easy_buffer_encode(6, LZMA_CHECK_CRC32, nullptr, data.data(), data.size(), out.data(), &size, out.size());
  out.resize(size);
  return out;
}

Bytes Bzip2(const Bytes& data) {
  Bytes out(data.size() + data.size() / 100 + 601);
  unsigned size = static_cast<unsigned>(out.size());
  BZ2_bzBuffToBuffCompress(reinterpret_cast<char*>(out.data()), &size,
                           const_cast<char*>(reinterpret_cast<const char*>(data.data())),
                           static_cast<unsigned>(data.size()), 9, 0, 0);
  out.resize(size);
  return out;
}

// The formats and filters the programs open containers with.
archive* OpenReader(const Bytes& bytes) {
  archive* reader = archive_read_new();
  archive_read_support_format_lha(reader);
  archive_read_support_format_zip(reader);
  archive_read_support_format_7zip(reader);
  archive_read_support_format_tar(reader);
  archive_read_support_filter_gzip(reader);
  archive_read_support_filter_bzip2(reader);
  archive_read_support_filter_xz(reader);
  if (archive_read_open_memory(reader, bytes.data(), bytes.size()) != ARCHIVE_OK) {
    archive_read_free(reader);
    return nullptr;
  }
  return reader;
}

std::string Printable(const std::string& name) {
  std::string out;
  char hex[5];
  for (char byte : name) {
    const unsigned char c = static_cast<unsigned char>(byte);
    if (c >= 0x20 && c < 0x7F) {
      out += byte;
    } else {
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out;
}

// Reads every entry of the case's archive; one report line per entry and
// per fault. Returns the number of faults.
int CheckCase(const Case& test, std::string& report) {
  auto fault = [&](const std::string& what) {
    report += test.label + ": FAULT: " + what + "\n";
    return 1;
  };
  archive* reader = OpenReader(test.archive);
  if (reader == nullptr) return fault("not opened");
  int faults = 0;
  size_t index = 0;
  archive_entry* entry = nullptr;
  int status;
  while ((status = archive_read_next_header(reader, &entry)) == ARCHIVE_OK) {
    const char* raw = archive_entry_pathname(entry);
    const std::string name = raw != nullptr ? raw : "";
    Bytes contents;
    unsigned char block[4096];
    la_ssize_t got;
    while ((got = archive_read_data(reader, block, sizeof block)) > 0) contents.insert(contents.end(), block, block + got);
    if (got < 0) faults += fault(Printable(name) + ": " + archive_error_string(reader));
    if (index >= test.entries.size()) {
      faults += fault("an entry more than made: " + Printable(name));
    } else if (name != test.entries[index].name) {
      faults += fault("name " + Printable(name) + ", made as " + Printable(test.entries[index].name));
    } else if (contents != test.entries[index].contents) {
      faults += fault(Printable(name) + ": contents differ from those made");
    } else {
      report += test.label + " (" + archive_format_name(reader) + "): " + Printable(name) + " " +
                std::to_string(contents.size()) + " bytes\n";
    }
    index++;
  }
  if (status != ARCHIVE_EOF) faults += fault(std::string("stopped: ") + archive_error_string(reader));
  if (index < test.entries.size()) faults += fault("entries missing");
  archive_read_free(reader);
  return faults;
}

std::vector<Case> Cases() {
  // "\x83\x65\x83\x58\x83\x67" is テスト in Shift-JIS; its trail bytes
  // include 0x5C-free and 0x5C-prone bytes alike ("\x95\x5C" is 表).
  const std::vector<Entry> named = {
      {"PICTURE.ECG", Pattern(70000, 7)},
      {"\x83\x65\x83\x58\x83\x67/\x95\x5C.EPL", Pattern(1024, 1)},
  };
  const Bytes lzh(lzh_fixture, lzh_fixture + sizeof lzh_fixture);
  const Bytes sevenzip(sevenzip_fixture, sevenzip_fixture + sizeof sevenzip_fixture);
  const std::vector<Entry> packed = {{"PICTURE.ECG", Pattern(4096, 7)}, {"SUB/PALETTE.EPL", Pattern(1024, 1)}};
  const Bytes tar = MakeTar({{"DIR/PICTURE.ECG", Pattern(5000, 3)}});
  return {
      {"zip deflate", MakeZip(named), named},
      {"lzh -lh5-", lzh, packed},
      {"7z lzma2", sevenzip, packed},
      {"tar.xz", Xz(tar), {{"DIR/PICTURE.ECG", Pattern(5000, 3)}}},
      {"tar.bz2", Bzip2(tar), {{"DIR/PICTURE.ECG", Pattern(5000, 3)}}},
  };
}

std::string report;

}  // namespace

// Kept and exported in the browser's module, where no main calls them.
#define LINK_CHECK_EXPORT extern "C" __attribute__((used, visibility("default")))

// Checks every case; the report names each entry read and each fault.
LINK_CHECK_EXPORT int archive_link_check() {
  report.clear();
  int faults = 0;
  for (const Case& test : Cases()) faults += CheckCase(test, report);
  return faults;
}

LINK_CHECK_EXPORT const char* archive_link_report() { return report.c_str(); }

#ifndef __EMSCRIPTEN__
int main() {
  const int faults = archive_link_check();
  std::fputs(report.c_str(), stdout);
  return faults == 0 ? 0 : 1;
}
#endif
