// Writes the seed corpus of every fuzz target, made from the fixture
// recipes: valid pictures and palettes, each tail variant, raw palettes,
// and truncations at the lengths where the tail and the data meet. Also
// writes, once, the kept inputs on the edges of the formats that
// fuzz/crashers holds, and checks that those still hold these bytes.
//   fuzz_seeds FOLDER                    writes FOLDER/<target>/... for each target
//   fuzz_seeds --crashers FOLDER         writes FOLDER/{files,decode,path,thumbnail,disk,archive}/...
//   fuzz_seeds --check-crashers FOLDER   compares them with FOLDER's files
// Exits 0 on success, 1 on a usage error or a kept input that differs or
// is missing, 2 when a file cannot be written.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "decode_input.h"
#include "disk_fixture.h"
#include "eel_fixture.h"
#include "lzh_fixture.h"
#include "thumbnail_input.h"
#include "xz_fixture.h"
#include "zip_fixture.h"

namespace {

using fixture::Bytes;
using Corpus = std::map<std::string, Bytes>;

Bytes Prefix(const Bytes& bytes, std::size_t length) { return Bytes(bytes.begin(), bytes.begin() + static_cast<long>(length)); }
Bytes Suffix(const Bytes& bytes, std::size_t length) { return Bytes(bytes.end() - static_cast<long>(length), bytes.end()); }

// Lengths where something changes: nothing, one byte, the trailer alone,
// the whole tail and one byte either side, counted from both ends.
std::vector<std::size_t> InterestingLengths(std::size_t size) {
    const std::size_t from[] = {0, 1, 2, 15, 16, 17, 31, 32, 33, 511, 512, 513};
    std::vector<std::size_t> lengths;
    for (std::size_t n : from) {
        if (n <= size) lengths.push_back(n);
        if (n <= size) lengths.push_back(size - n);
    }
    return lengths;
}

// Every prefix and suffix of `file` at the interesting lengths.
void AddTruncations(Corpus& corpus, const std::string& name, const Bytes& file) {
    for (std::size_t n : InterestingLengths(file.size())) {
        corpus[name + "-first-" + std::to_string(n)] = Prefix(file, n);
        corpus[name + "-last-" + std::to_string(n)] = Suffix(file, n);
    }
}

Bytes WithTail(std::size_t dataBytes, const fixture::Tail& tail) {
    return fixture::Concat(Bytes(dataBytes, 0x5A), fixture::TailBytes(tail));
}

// Four bytes of a trailer, and how a seed name spells them.
struct Field {
    std::string name;
    std::string bytes;
};

// Files that are pictures, palettes, both in name only, or neither.
Corpus Files() {
    Corpus c;
    c["picture-3x2"] = fixture::Picture(3, 2);
    c["picture-16x16"] = fixture::Picture(16, 16);
    c["picture-5x3-one-row"] = fixture::Picture(5, 3, 1);
    c["picture-512x480-tail-only"] = fixture::TailBytes({512, 480});
    c["picture-65535x65535-tail-only"] = fixture::TailBytes({65535, 65535});
    c["palette-16x16"] = fixture::EelPalette(16, 16, fixture::Words(256));
    c["palette-256x1"] = fixture::EelPalette(256, 1, fixture::Words(256));
    c["palette-32x32"] = fixture::EelPalette(32, 32, fixture::Words(1024));
    c["palette-4x4"] = fixture::EelPalette(4, 4, fixture::Words(16));
    c["palette-0x0"] = fixture::EelPalette(0, 0, {});
    c["palette-65535x65535-tail-only"] = fixture::TailBytes({65535, 65535, "EEL ", ".EPL"});
    c["raw-512-ff"] = Bytes(512, 0xFF);
    c["raw-words"] = fixture::ColourWords(fixture::Words(256));
    c["raw-text"] = Bytes{'n', 'o', 't', ' ', 'a', ' ', 'p', 'a', 'l', 'e', 't', 't', 'e', '\n'};
    const Field signatures[] = {{"EEL", "EEL "}, {"eel", "eel "}, {"EeL", "EeL "},
                                {"EEL-nul", std::string("EEL\0", 4)}, {"BMP", "BMP "}, {"none", std::string(4, '\0')}};
    const Field types[] = {{"ECG", ".ECG"}, {"ecg", ".ecg"}, {"EPL", ".EPL"}, {"epl", ".epl"},
                           {"ECX", ".ECX"}, {"EP-nul", std::string(".EP\0", 4)}, {"none", std::string(4, '\0')}};
    for (const Field& s : signatures)
        for (const Field& t : types) c["tail-" + s.name + "-" + t.name] = WithTail(12, {3, 2, s.bytes, t.bytes});
    AddTruncations(c, "picture-4x4", fixture::Picture(4, 4));
    AddTruncations(c, "palette-16x16", c["palette-16x16"]);
    return c;
}

Bytes Decode(decodeinput::Placement placement, const Bytes& palette, const Bytes& picture,
             unsigned failing = 0) {
    return decodeinput::Join({placement, failing, palette, picture});
}

Corpus DecodeInputs() {
    using namespace decodeinput;
    const Bytes palette = fixture::EelPalette(16, 16, fixture::Words(256));
    const std::map<std::string, Bytes> pictures = {
        {"5x3", fixture::Picture(5, 3)},
        {"1x1", fixture::Picture(1, 1)},
        {"64x64", fixture::Picture(64, 64)},
        {"4x5-three-rows", fixture::Picture(4, 5, 3)},
        {"7x0", fixture::Picture(7, 0)},
        {"0x4", fixture::Picture(0, 4)},
        {"lower-case-tail", WithTail(6, {3, 2, "eel ", ".ecg"})},
        {"1446x1446-tail-only", fixture::TailBytes({1446, 1446})},  // the largest under the cap
        {"1447x1447-tail-only", fixture::TailBytes({1447, 1447})},
        {"65535x65535-tail-only", fixture::TailBytes({65535, 65535})},
        {"palette-not-picture", palette},
        {"short-of-a-tail", Prefix(fixture::Picture(4, 4), 31)},
    };
    const std::map<std::string, Bytes> palettes = {
        {"eel-16x16", palette},
        {"eel-4x4", fixture::EelPalette(4, 4, fixture::Words(16))},
        {"eel-32x32", fixture::EelPalette(32, 32, fixture::Words(1024))},
        {"raw-512", fixture::ColourWords(fixture::Words(256, 7))},
        {"raw-short", Bytes(100, 0xC3)},
        {"picture", fixture::Picture(2, 2)},
    };
    Corpus c;
    for (const auto& [name, picture] : pictures) c["picture-" + name] = Decode(Companion, palette, picture);
    const Bytes& picture = pictures.at("5x3");
    for (const auto& [name, bytes] : palettes) {
        c["companion-" + name] = Decode(Companion, bytes, picture);
        c["default-" + name] = Decode(DefaultOnly, bytes, picture);
        c["picture-companion-default-" + name] = Decode(PictureAsCompanion, bytes, picture);
    }
    c["no-palette"] = Decode(NoPalette, {}, picture);
    for (unsigned failing = 1; failing <= 3; ++failing)
        c["failing-allocation-" + std::to_string(failing)] = Decode(Companion, palette, picture, failing);
    return c;
}

// Capacity (two bytes: low eight bits, then bit 0) and the lead-byte choice
// (bit 1 of the second byte) before the path.
Bytes PathInput(std::size_t capacity, bool cp932, const std::string& path) {
    Bytes bytes(2 + path.size());
    bytes[0] = static_cast<std::uint8_t>(capacity);
    bytes[1] = static_cast<std::uint8_t>((capacity >> 8 & 1u) | (cp932 ? 2u : 0u));
    std::copy(path.begin(), path.end(), bytes.begin() + 2);
    return bytes;
}

Corpus PathInputs() {
    const std::string longName(300, 'a');
    const std::map<std::string, std::string> paths = {
        {"plain", "C:\\PICS\\CAT.ECG"},
        {"dot-in-folder", "C:\\MY.DIR\\CAT"},
        {"forward-slashes", "C:/PICS/CAT.ECG"},
        {"no-separator", "CAT.TAR.ECG"},
        {"leading-dot", ".ECG"},
        {"empty", ""},
        {"cp932-trail-backslash", "C:\\PICS\\\x95\x5C.ECG"},
        {"cp932-folder", "C:\\\x83\x5C\\\x94\x5C.ECG"},
        {"half-width-katakana", "C:\\PICS\\\xB1\xB2.ECG"},
        {"lead-byte-last", "C:\\PICS\\\x95"},
        {"long-name", "C:\\P\\" + longName + ".ECG"},
        {"long-folder", longName + "\\X.ECG"},
        {"long-no-dot", longName},
    };
    Corpus c;
    for (const auto& [name, path] : paths)
        for (std::size_t capacity : {0u, 12u, 13u, 260u, 511u})
            for (bool cp932 : {false, true})
                c[name + "-" + std::to_string(capacity) + (cp932 ? "-cp932" : "")] = PathInput(capacity, cp932, path);
    return c;
}

// Pictures whose thumbnails do not divide evenly, lines, one smaller than
// the size asked for, short ones and tails alone, in each channel order and
// layout.
Corpus ThumbnailInputs() {
    const struct {
        const char* name;
        Bytes picture;
        std::uint32_t longest;
    } pictures[] = {
        {"32x20-at-9", fixture::Picture(32, 20), 9},
        {"161x10-at-32", fixture::Picture(161, 10), 32},
        {"1x300-at-32", fixture::Picture(1, 300), 32},
        {"300x1-at-7", fixture::Picture(300, 1), 7},
        {"5x3-at-32", fixture::Picture(5, 3), 32},
        {"40x30-cut-after-12-rows-at-13", fixture::Picture(40, 30, 12), 13},
        {"1x1-at-1", fixture::Picture(1, 1), 1},
        {"0x9", fixture::TailBytes({0, 9}), 16},
        {"65535x65535-tail-only-at-32", fixture::TailBytes({65535, 65535}), 32},
        {"palette", fixture::EelPalette(16, 16, fixture::Words(256)), 16},
    };
    Corpus c;
    for (const auto& p : pictures)
        for (unsigned order = 0; order < 3; ++order)
            c[std::string(p.name) + "-order-" + std::to_string(order)] =
                thumbnailinput::Join(p.longest, order, order * 3, order == 1, p.picture);
    return c;
}

// A palette announcing 33025 x 65026 entries: two bytes each make 2^32 + 4,
// so a count taken in 32 bits would read two words and leave the rest black.
Bytes WrappingPalette() { return fixture::EelPalette(33025, 65026, fixture::Words(256, 3)); }

// The last 31 bytes of a picture's tail: 16 bytes from the end still read
// "EEL .ECG", but there is no whole tail.
Bytes ShorterThanTail() { return Suffix(fixture::TailBytes({4, 4}), 31); }

// The kept inputs as files, for the probe and palette targets and for the
// DLL as a picture, a companion and default.epl.
Corpus CrasherFiles() {
    Corpus c;
    c["picture-65535x65535-tail-only"] = fixture::TailBytes({65535, 65535});
    c["palette-byte-count-wraps-32-bits"] = WrappingPalette();
    c["shorter-than-the-tail"] = ShorterThanTail();
    c["picture-16x4-tail-only"] = fixture::TailBytes({16, 4});
    return c;
}

// The same edges as whole decodes.
Corpus CrasherDecodeInputs() {
    using namespace decodeinput;
    const Bytes palette = fixture::EelPalette(16, 16, fixture::Words(256));
    const Bytes picture = fixture::Picture(5, 3);
    Corpus c;
    c["picture-65535x65535-tail-only"] = Decode(Companion, palette, fixture::TailBytes({65535, 65535}));
    c["companion-byte-count-wraps-32-bits"] = Decode(Companion, WrappingPalette(), picture);
    c["default-byte-count-wraps-32-bits"] = Decode(DefaultOnly, WrappingPalette(), picture);
    c["picture-shorter-than-the-tail"] = Decode(Companion, palette, ShorterThanTail());
    c["companion-shorter-than-the-tail"] = Decode(Companion, ShorterThanTail(), picture);
    c["picture-16x4-tail-only"] = Decode(Companion, palette, fixture::TailBytes({16, 4}));
    return c;
}

// Thumbnails on the edges: the widest picture of two rows and the tallest
// of one column, each a tail alone, so that its first row is cut short and
// all the others are index 0.
Corpus CrasherThumbnails() {
    Corpus c;
    c["65535x2-tail-only-at-32"] = thumbnailinput::Join(32, 1, 5, true, fixture::TailBytes({65535, 2}));
    c["1x65535-tail-only-at-32"] = thumbnailinput::Join(32, 2, 0, false, fixture::TailBytes({1, 65535}));
    return c;
}

// Names whose double-byte character ends in 0x5C, the byte of '\'.
Corpus CrasherPaths() {
    Corpus c;
    c["cp932-name-ends-in-5c"] = PathInput(260, true, "C:\\PICS\\\x95\x5C.ECG");
    c["cp932-name-ends-in-5c-default-just-fits"] = PathInput(20, true, "C:\\PICS\\\x95\x5C.ECG");
    c["cp932-folder-ends-in-5c"] = PathInput(260, true, "C:\\\x95\x5C\\CAT.ECG");
    c["posix-name-ends-in-5c"] = PathInput(260, false, "/pics/\x95\x5C.ECG");
    return c;
}

// A small disk: folders, an 18 + 3 and a Shift-JIS name, a label and a
// deleted entry, kept to its first 20 KiB (the system area and every
// cluster it uses) so that each run is quick; a raw image that short is
// still read.
diskfixture::Floppy SeedDisk(diskfixture::Boot boot, diskfixture::Geometry geometry = {}) {
    using diskfixture::kRoot;
    using diskfixture::Pattern;
    diskfixture::Floppy disk(boot, geometry);
    disk.AddLabel("SEED");
    disk.AddFile(kRoot, "PIC", "ECG", Pattern(1500, 1));
    disk.AddDeleted(kRoot, "GONE", "ECG", Pattern(10, 2));
    disk.AddFile(kRoot, "LONGNAME_EIGHTEEN1", "EPL", Pattern(512, 3));
    const std::uint16_t folder = disk.AddFolder(kRoot, "\x83\x65\x83\x58\x83\x67");
    disk.AddFile(folder, "CAT", "ECG", Pattern(700, 4));
    disk.AddFolder(folder, "SUB");
    return disk;
}

constexpr std::size_t kSeedDiskBytes = 20 * 1024;

Bytes Short(diskfixture::Floppy& disk) { return Prefix(disk.bytes(), kSeedDiskBytes); }

// Damage on the seed disk: the clusters are PIC 2-3, LONGNAME 5, the
// folder 6, CAT 7, SUB 8 (4 is the deleted file's).
Corpus DiskImages() {
    using diskfixture::Boot;
    Corpus c;
    for (const auto& [name, boot] : {std::pair<const char*, Boot>{"formatx", Boot::FormatX},
                                     {"human68k", Boot::Human68k}, {"no-block", Boot::None}}) {
        diskfixture::Floppy disk = SeedDisk(boot);
        c[std::string(name) + "-short-raw"] = Short(disk);
        c[std::string(name) + "-dim"] = disk.Dim();
    }
    // The same tree on 128-byte sectors in 6 KiB: the structures lie close,
    // so mutations meet them often. The layout needs its parameter block.
    const diskfixture::Geometry tiny{128, 96, 2, 16};
    for (const auto& [name, boot] : {std::pair<const char*, Boot>{"formatx", Boot::FormatX}, {"human68k", Boot::Human68k}}) {
        diskfixture::Floppy disk = SeedDisk(boot, tiny);
        c[std::string(name) + "-128-byte-sectors"] = Prefix(disk.bytes(), 6 * 1024);
        c[std::string(name) + "-128-byte-sectors-dim"] = disk.Dim();
    }
    const std::pair<const char*, void (*)(diskfixture::Floppy&)> damages[] = {
        {"chain-loops", [](diskfixture::Floppy& d) { d.SetFat(3, 2); }},
        {"cluster-outside", [](diskfixture::Floppy& d) { d.SetFat(2, 3000); }},
        {"chain-too-short", [](diskfixture::Floppy& d) { d.SetFat(2, 0xFFF); }},
        {"chain-too-long", [](diskfixture::Floppy& d) { d.SetFat(5, 9); d.SetFat(9, 0xFFF); }},
        {"free-in-chain", [](diskfixture::Floppy& d) { d.SetFat(2, 0); }},
        {"folder-loops", [](diskfixture::Floppy& d) { d.SetFat(6, 6); }},
        {"folder-outside", [](diskfixture::Floppy& d) { d.SetFat(6, 4000); }},
    };
    for (const auto& [name, damage] : damages) {
        diskfixture::Floppy disk = SeedDisk(Boot::FormatX);
        damage(disk);
        c[std::string("formatx-") + name] = Short(disk);
    }
    diskfixture::Floppy disk = SeedDisk(Boot::FormatX);
    c["formatx-cut-in-the-system-area"] = Prefix(disk.bytes(), 8 * 1024);
    c["formatx-dim-cut"] = Prefix(disk.Dim(), disk.Dim().size() - 3000);
    // Hard disks: two small partitions (the 128-byte layout, then a FAT16
    // one kept to its system area and first clusters) and one of another
    // system; a SASI disk of one. The table's units are 1 KiB (SCSI) and
    // 256 bytes (SASI).
    diskfixture::Floppy small = SeedDisk(Boot::Human68k, tiny);
    diskfixture::Geometry sixteen = diskfixture::PartitionGeometry(5000, 1, 48 * 1024);
    diskfixture::Floppy big = SeedDisk(Boot::Human68k, sixteen);
    const Bytes smallVolume = Prefix(small.bytes(), 6 * 1024);
    c["hds-two-partitions"] = diskfixture::HardDisk(
        true, 5016, {{"Human68k", 3, 12, smallVolume}, {"MINIX", 15, 1, {}}, {"Human68k", 16, 5000, big.bytes()}});
    c["hdf-one-partition"] = diskfixture::HardDisk(false, 64, {{"Human68k", 12, 48, smallVolume}});
    c["hds-partition-past-the-image"] = diskfixture::HardDisk(true, 60, {{"Human68k", 3, 12, smallVolume},
                                                                         {"Human68k", 900, 12, {}}});
    // D88s of the 2HD seed disk: sectors out of order, its empty tracks
    // left out; and two images in one file.
    std::vector<std::uint32_t> empty;
    for (std::uint32_t t = 2; t < 154; ++t) empty.push_back(t);
    const std::vector<std::uint8_t> order = {3, 8, 1, 6, 2, 7, 5, 4};
    const Bytes d88 = diskfixture::D88(disk.bytes(), order, empty);
    c["d88-out-of-order-absent-tracks"] = d88;
    c["d88-two-images"] = diskfixture::Concat(d88, diskfixture::D88(SeedDisk(Boot::Human68k).bytes(), {}, empty));
    return c;
}

// A folder whose entry names the folder itself; a chain that loops back
// onto its own first cluster; a file whose name is blank.
Corpus CrasherDisks() {
    Corpus c;
    diskfixture::Floppy cycle = SeedDisk(diskfixture::Boot::FormatX);
    const std::size_t sub = static_cast<std::size_t>(cycle.ClusterOffset(6)) + 4 * 32;  // ., .., CAT, SUB, then this
    std::copy_n(cycle.bytes().begin() + static_cast<long>(cycle.ClusterOffset(6)), 32,
                cycle.bytes().begin() + static_cast<long>(sub));
    std::copy_n("AGAIN      ", 11, cycle.bytes().begin() + static_cast<long>(sub));
    c["folder-names-itself"] = Short(cycle);
    diskfixture::Floppy loop = SeedDisk(diskfixture::Boot::Human68k);
    loop.SetFat(2, 2);
    c["chain-loops-onto-its-first-cluster"] = Short(loop);
    // Found by the fuzzer: an entry of spaces alone once gave an empty name.
    diskfixture::Floppy blank = SeedDisk(diskfixture::Boot::FormatX);
    std::fill_n(blank.bytes().begin() + static_cast<long>(blank.RootOffset() + 32), 11, ' ');  // PIC.ECG, after the label
    c["name-of-spaces-alone"] = Short(blank);
    return c;
}

// A disk of 16 sectors of 128 bytes, 2 KiB, small enough to lie inside an
// archive the archive fuzzer takes: a picture, and a palette in a folder
// with a Shift-JIS name.
Bytes TinyDisk(diskfixture::Boot boot) {
    diskfixture::Floppy disk(boot, {128, 16, 1, 16});
    disk.AddFile(diskfixture::kRoot, "CAT", "ECG", fixture::Picture(6, 4));
    const std::uint16_t folder = disk.AddFolder(diskfixture::kRoot, "\x83\x65\x83\x58");
    disk.AddFile(folder, "DEFAULT", "EPL", fixture::EelPalette(16, 1, fixture::Words(16)));
    return disk.bytes();
}

// Archives as the containers read them: stored ZIPs and LZHs (level 0,
// Shift-JIS names with '\\' between folders) holding pictures with their
// companion and default palettes, a tiny disk as a file inside, and one
// as a container of its own.
Corpus ArchiveEntries() {
    using lzhfixture::StoredLzh;
    using zipfixture::StoredZip;
    Corpus c;
    const Bytes picture = fixture::Picture(6, 4);
    const Bytes palette = fixture::EelPalette(16, 1, fixture::Words(16));
    const Bytes raw = fixture::ColourWords(fixture::Words(256, 7));
    c["zip-picture-and-companion"] = StoredZip({{"PICS/", {}}, {"PICS/CAT.ECG", picture}, {"PICS/cat.epl", palette}});
    c["zip-default-palette"] = StoredZip({{"A.ECG", picture}, {"default.epl", raw}, {"B.ECG", picture}});
    c["zip-utf8-name"] = StoredZip({{"\xE3\x83\x86.ECG", picture, zipfixture::kUtf8Name}});
    c["zip-encrypted"] = StoredZip({{"A.ECG", picture, zipfixture::kEncrypted}, {"A.EPL", palette}});
    c["zip-holding-a-disk"] = StoredZip({{"GAME.XDF", TinyDisk(diskfixture::Boot::FormatX)}});
    c["zip-empty"] = StoredZip({});
    c["lzh-picture-and-companion"] = StoredLzh({{"\x83\x65\x83\x58\\CAT.ECG", picture}, {"\x83\x65\x83\x58\\CAT.EPL", palette}});
    c["lzh-default-palette"] = StoredLzh({{"\x83\x5C.ECG", picture}, {"DEFAULT.EPL", raw}});
    c["lzh-cut"] = Prefix(StoredLzh({{"A.ECG", picture}, {"B.ECG", picture}}), 80);
    c["disk-of-2-kib"] = TinyDisk(diskfixture::Boot::Human68k);
    // The bounds: a path one part deeper than any read, and one at the
    // bound; an xz tar whose header asks for 4 GiB, and one for 64 MiB.
    std::string deep;
    for (int i = 0; i < 255; ++i) deep += "d/";
    c["zip-path-256-parts-deep"] = StoredZip({{"A.ECG", picture}, {deep + "X.ECG", picture}});
    c["zip-path-255-parts-deep"] = StoredZip({{deep.substr(2) + "X.ECG", picture}});
    const Bytes tar = xzfixture::Tar("CAT.ECG", picture);
    c["tar-xz-dictionary-4-gib"] = xzfixture::Xz(tar, 40);
    c["tar-xz-dictionary-64-mib"] = xzfixture::Xz(tar, 28);
    return c;
}

// Names that lead outside, an entry claiming more than the archive holds,
// and three levels of ZIP, the third never entered.
Corpus CrasherArchives() {
    using zipfixture::StoredZip;
    Corpus c;
    const Bytes picture = fixture::Picture(6, 4);
    c["zip-names-leading-outside"] = StoredZip({{"../x.ECG", picture}, {"/abs.ECG", picture}, {"C:x.ECG", picture},
                                                {"A/C:x.ECG", picture}, {"\x83/../x.ECG", picture}, {"..\\x.ECG", picture}});
    c["zip-entry-claims-more-than-it-holds"] = StoredZip({{"A.ECG", picture}, {"B.ECG", picture, 0, 70000}});
    c["zip-in-a-zip-in-a-zip"] = StoredZip({{"B.ZIP", StoredZip({{"C.ZIP", StoredZip({{"D.ECG", picture}})}})}});
    return c;
}

bool WriteCorpus(const std::filesystem::path& folder, const Corpus& corpus) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    for (const auto& [name, bytes] : corpus) {
        const std::string path = (folder / name).string();
        if (const int failure = fixture::TryWriteFile(path, bytes.data(), bytes.size())) {
            std::fprintf(stderr, "fuzz_seeds: %s: cannot write: %s\n", path.c_str(), std::strerror(failure));
            return false;
        }
    }
    return true;
}

// Whether every kept input of `corpus` is in `folder` with these bytes.
bool SameCorpus(const std::filesystem::path& folder, const Corpus& corpus) {
    bool same = true;
    for (const auto& [name, bytes] : corpus) {
        const std::string path = (folder / name).string();
        std::FILE* file = std::fopen(path.c_str(), "rb");
        Bytes found;
        if (file != nullptr) {
            int c;
            while ((c = std::fgetc(file)) != EOF) found.push_back(static_cast<std::uint8_t>(c));
            std::fclose(file);
        }
        if (file == nullptr || found != bytes) {
            std::fprintf(stderr, "fuzz_seeds: %s: %s\n", path.c_str(),
                         file == nullptr ? "missing" : "holds other bytes than its generator writes");
            same = false;
        }
    }
    return same;
}

// The device reader's inputs: the device's mode and position, then the
// file. Each file at its start in binary mode, and in text mode left 5
// bytes in.
Corpus DeviceInputs(const Corpus& files) {
    Corpus inputs;
    for (const auto& [name, bytes] : files) {
        inputs[name] = fixture::Concat(Bytes{0}, bytes);
        inputs[name + "-text-at-5"] = fixture::Concat(Bytes{5 << 1 | 1}, bytes);
    }
    return inputs;
}

// The stream reader's inputs: how the stream behaves, then the file. Each
// file whole, in pieces of 256 bytes that never fail; the pictures also in
// pieces of 7 bytes, failing after 40 bytes read.
Corpus StreamInputs(const Corpus& files) {
    Corpus inputs;
    for (const auto& [name, bytes] : files) {
        inputs[name] = fixture::Concat(Bytes{0xFF, 0xFF, 0xFF}, bytes);
        if (bytes.size() > 40) inputs[name + "-failing"] = fixture::Concat(Bytes{6, 40, 0}, bytes);
    }
    return inputs;
}

// The WIC frame's inputs: a stream that never fails, then a rectangle,
// padding and slack, then the file: the top left 4 x 3 pixels with rows
// padded by 2, the same with a buffer a byte short, and a rectangle whose
// end would wrap 32 bits.
Corpus WicFrameInputs(const Corpus& files) {
    const auto header = [](std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::uint8_t padding,
                           std::int8_t slack) {
        Bytes bytes{0xFF, 0xFF, 0xFF};
        for (std::int32_t v : {x, y, w, h})
            for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i)));
        bytes.push_back(padding);
        bytes.push_back(static_cast<std::uint8_t>(slack));
        return bytes;
    };
    Corpus inputs;
    for (const auto& [name, bytes] : files) {
        inputs[name] = fixture::Concat(header(0, 0, 4, 3, 2, 0), bytes);
        inputs[name + "-short"] = fixture::Concat(header(0, 0, 4, 3, 2, -1), bytes);
        inputs[name + "-wrapping"] = fixture::Concat(header(0x7FFFFFF0, 0, 0x20, 1, 0, 0), bytes);
    }
    return inputs;
}

int Usage(FILE* to, int status) {
    std::fprintf(to,
                 "usage: fuzz_seeds FOLDER\n"
                 "       fuzz_seeds --crashers FOLDER | --check-crashers FOLDER\n"
                 "Writes the seed corpus of each fuzz target into FOLDER/<target>, or the\n"
                 "kept edge inputs into FOLDER/{files,decode,path,thumbnail,disk,archive}, or checks those.\n");
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) return Usage(stdout, 0);
    if (argc == 3 && std::strcmp(argv[1], "--crashers") == 0) {
        const std::filesystem::path root = argv[2];
        const bool written = WriteCorpus(root / "files", CrasherFiles()) &&
                             WriteCorpus(root / "decode", CrasherDecodeInputs()) &&
                             WriteCorpus(root / "path", CrasherPaths()) &&
                             WriteCorpus(root / "thumbnail", CrasherThumbnails()) &&
                             WriteCorpus(root / "disk", CrasherDisks()) &&
                             WriteCorpus(root / "archive", CrasherArchives());
        return written ? 0 : 2;
    }
    if (argc == 3 && std::strcmp(argv[1], "--check-crashers") == 0) {
        const std::filesystem::path root = argv[2];
        const bool files = SameCorpus(root / "files", CrasherFiles());
        const bool decode = SameCorpus(root / "decode", CrasherDecodeInputs());
        const bool path = SameCorpus(root / "path", CrasherPaths());
        const bool thumbnail = SameCorpus(root / "thumbnail", CrasherThumbnails());
        const bool disk = SameCorpus(root / "disk", CrasherDisks());
        const bool archive = SameCorpus(root / "archive", CrasherArchives());
        return files && decode && path && thumbnail && disk && archive ? 0 : 1;
    }
    if (argc != 2 || argv[1][0] == '-') return Usage(stderr, 1);
    const std::filesystem::path root = argv[1];
    const Corpus files = Files();
    const Corpus decodeInputs = DecodeInputs();
    // The readers of a device and of a stream take any file, as the probe does.
    const bool written = WriteCorpus(root / "probe", files) && WriteCorpus(root / "palette", files) &&
                         WriteCorpus(root / "decode", decodeInputs) && WriteCorpus(root / "path", PathInputs()) &&
                         WriteCorpus(root / "memory_decode", decodeInputs) && WriteCorpus(root / "qt_device", DeviceInputs(files)) &&
                         WriteCorpus(root / "explorer_stream", StreamInputs(files)) &&
                         WriteCorpus(root / "wic_frame", WicFrameInputs(files)) &&
                         WriteCorpus(root / "thumbnail", ThumbnailInputs()) &&
                         WriteCorpus(root / "disk_image", DiskImages()) &&
                         WriteCorpus(root / "archive_entry", ArchiveEntries());
    return written ? 0 : 2;
}
