// Builds X680x0 disk images from a recipe, for the disk reader's tests
// and the fuzzers' seeds: a 2HD disk (1232 sectors of 1024 bytes, or a
// layout of the caller's: a smaller one for quick fuzzing, a hard-disk
// partition's with FAT16) with either boot-sector style or none, folders,
// files with 18 + 3 and Shift-JIS names, deleted entries and labels; then
// as a raw image, cut short, as a DIM that leaves its empty tracks out, as
// a D88 (sectors in any order, tracks left out, several in one file), or
// as the partitions of a SCSI or SASI hard disk. The damage a test needs
// (a looping chain, a cluster outside the disk) is written over the FAT
// afterwards with SetFat.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace diskfixture {

using Bytes = std::vector<std::uint8_t>;

enum class Boot { FormatX, Human68k, None };

constexpr std::uint32_t kTrackBytes = 8 * 1024;  // a 2HD track, as DIM stores it
constexpr std::uint16_t kRoot = 0;

// The layout the parameter block states; one reserved sector, two FATs.
// `held`, when not 0, keeps only the disk's first bytes in memory: file
// data past them is kept aside (Spilled), for images larger than a test
// should hold.
struct Geometry {
    std::uint32_t sector = 1024;
    std::uint32_t sectors = 1232;
    std::uint32_t fatSectors = 2;
    std::uint32_t rootEntries = 192;
    std::uint32_t sectorsPerCluster = 1;
    bool fat16 = false;  // big-endian under the Human68k block, as hard disks have it
    std::uint8_t media = 0xFE;
    std::size_t held = 0;
};  // kRoot: the root folder, where a folder's cluster is asked for

// Bytes at an offset of a disk, kept outside its held part.
using Spill = std::vector<std::pair<std::uint64_t, std::vector<std::uint8_t>>>;

// Where a written entry lies, to damage it afterwards.
struct Written {
    std::size_t entryOffset = 0;
    std::uint16_t cluster = 0;
};

class Floppy {
public:
    explicit Floppy(Boot boot, Geometry geometry = {})
        : g_(geometry),
          rootSector_(1 + 2 * g_.fatSectors),
          dataSector_(rootSector_ + g_.rootEntries * 32 / g_.sector),
          bytes_(g_.held != 0 ? g_.held : std::size_t{g_.sectors} * g_.sector, 0xE5),
          boot_(boot) {
        // Formatting leaves the system area zeroed and the data area 0xE5.
        std::memset(bytes_.data(), 0, std::size_t{dataSector_} * g_.sector);
        WriteBoot(boot);
        // The media byte, then FF FF (and FF for FAT16).
        SetFat(0, static_cast<std::uint16_t>(g_.fat16 ? g_.media << 8 | 0xFF : 0xF00 | g_.media));
        SetFat(1, g_.fat16 ? 0xFFFF : 0xFFF);
    }

    // A file named `base` (up to 18 bytes) and `extension` (up to 3) in the
    // folder at `folder`, with `data` in consecutive clusters.
    Written AddFile(std::uint16_t folder, const std::string& base, const std::string& extension, const Bytes& data,
                    std::uint8_t attributes = 0x20) {
        Written w;
        const std::uint32_t clusters = static_cast<std::uint32_t>((data.size() + ClusterBytes() - 1) / ClusterBytes());
        if (clusters > 0) w.cluster = Allocate(clusters);
        const std::uint64_t at = ClusterOffset(w.cluster);
        if (data.empty()) {
        } else if (at + data.size() <= bytes_.size()) {
            std::copy(data.begin(), data.end(), bytes_.begin() + static_cast<long>(at));
        } else {
            spill_.emplace_back(at, data);
        }
        w.entryOffset = AddEntry(folder, base, extension, attributes, w.cluster, static_cast<std::uint32_t>(data.size()));
        return w;
    }

    // A folder with its `.` and `..`; its cluster is returned.
    std::uint16_t AddFolder(std::uint16_t parent, const std::string& base, const std::string& extension = "") {
        const std::uint16_t cluster = Allocate(1);
        std::memset(&bytes_[static_cast<std::size_t>(ClusterOffset(cluster))], 0, ClusterBytes());
        AddEntry(parent, base, extension, 0x10, cluster, 0);
        AddEntry(cluster, ".", "", 0x10, cluster, 0);
        AddEntry(cluster, "..", "", 0x10, parent, 0);
        return cluster;
    }

    // A volume label in the root, and an entry marked deleted.
    void AddLabel(const std::string& label) { AddEntry(kRoot, label, "", 0x08, 0, 0); }
    void AddDeleted(std::uint16_t folder, const std::string& base, const std::string& extension, const Bytes& data) {
        bytes_[AddFile(folder, base, extension, data).entryOffset] = 0xE5;
    }

    // FAT entry `n` in both copies (or in the one given). An end of chain
    // is given as FAT12's 0xFFF, which FAT16 writes as 0xFFFF.
    void SetFat(std::uint16_t n, std::uint16_t value, int only = -1) {
        if (g_.fat16 && value == 0xFFF) value = 0xFFFF;
        for (std::uint32_t copy = 0; copy < 2; ++copy) {
            if (only >= 0 && copy != static_cast<std::uint32_t>(only)) continue;
            std::uint8_t* fat = &bytes_[(1 + g_.fatSectors * copy) * std::size_t{g_.sector}];
            const std::size_t at = n * 3u / 2u;
            if (g_.fat16) {
                const bool big = boot_ == Boot::Human68k;
                fat[n * 2u] = static_cast<std::uint8_t>(big ? value >> 8 : value);
                fat[n * 2u + 1] = static_cast<std::uint8_t>(big ? value : value >> 8);
            } else if (n % 2 == 0) {
                fat[at] = static_cast<std::uint8_t>(value);
                fat[at + 1] = static_cast<std::uint8_t>((fat[at + 1] & 0xF0) | (value >> 8 & 0x0F));
            } else {
                fat[at] = static_cast<std::uint8_t>((fat[at] & 0x0F) | (value << 4 & 0xF0));
                fat[at + 1] = static_cast<std::uint8_t>(value >> 4);
            }
        }
    }

    std::uint64_t ClusterOffset(std::uint16_t n) const {
        return (dataSector_ + (std::uint64_t{n} - 2u) * g_.sectorsPerCluster) * g_.sector;
    }
    std::uint32_t ClusterBytes() const { return g_.sector * g_.sectorsPerCluster; }
    std::size_t RootOffset() const { return std::size_t{rootSector_} * g_.sector; }
    Bytes& bytes() { return bytes_; }
    const Spill& Spilled() const { return spill_; }
    // How many clusters are left for files.
    std::uint32_t FreeClusters() const { return next_ > LastCluster() ? 0u : LastCluster() + 1u - next_; }
    // The disk's last cluster, as its layout makes it.
    std::uint16_t LastCluster() const {
        return static_cast<std::uint16_t>((g_.sectors - dataSector_) / g_.sectorsPerCluster + 1);
    }
    // The next file's first cluster, to place it far out on a big disk.
    void SkipTo(std::uint16_t cluster) { next_ = cluster; }

    // The disk as a DIM of type 0 (2HD) that stores only the tracks
    // holding anything but 0xE5, as DIM writers leave empty tracks out.
    Bytes Dim() const {
        Bytes dim(256, 0);
        std::memcpy(&dim[0xAB], "DIFC HEADER  ", 13);
        for (std::size_t t = 0; t < bytes_.size() / kTrackBytes; ++t) {
            const auto first = bytes_.begin() + static_cast<long>(t * kTrackBytes);
            bool empty = true;
            for (auto b = first; b != first + kTrackBytes && empty; ++b) empty = *b == 0xE5;
            if (empty) continue;
            dim[1 + t] = 1;
            dim.insert(dim.end(), first, first + kTrackBytes);
        }
        return dim;
    }

private:
    void WriteBoot(Boot boot) {
        std::uint8_t* b = bytes_.data();
        if (boot == Boot::None) {
            // A game's own boot code: a branch and no parameter block.
            const std::uint8_t code[] = {0x60, 0x00, 0x00, 0x40, 0x4E, 0x75};
            std::memcpy(b, code, sizeof code);
        } else if (boot == Boot::FormatX) {
            const std::uint8_t head[] = {0x60, 0x3C, 0x90};
            std::memcpy(b, head, 3);
            std::memcpy(b + 3, "X68IPL30", 8);
            const std::uint8_t block[] = {Lo(g_.sector), Hi(g_.sector), Lo(g_.sectorsPerCluster), 1, 0, 2,
                                          Lo(g_.rootEntries), Hi(g_.rootEntries), Lo(g_.sectors), Hi(g_.sectors), g_.media,
                                          Lo(g_.fatSectors), Hi(g_.fatSectors),
                                          8, 0, 2, 0};
            std::memcpy(b + 0x0B, block, sizeof block);
            std::memcpy(b + 0x36, "FAT12   ", 8);
        } else {
            b[0] = 0x60;
            b[1] = 0x1C;
            std::memcpy(b + 2, "Hudson soft 2.00", 16);
            const bool wide = g_.sectors > 0xFFFF;  // then the long word at 0x1E holds the count
            const std::uint8_t block[] = {Hi(g_.sector), Lo(g_.sector), Lo(g_.sectorsPerCluster), 2, 0x00, 0x01,
                                          Hi(g_.rootEntries), Lo(g_.rootEntries), wide ? std::uint8_t{0} : Hi(g_.sectors),
                                          wide ? std::uint8_t{0} : Lo(g_.sectors), g_.media, Lo(g_.fatSectors)};
            std::memcpy(b + 0x12, block, sizeof block);
            if (wide) {
                for (unsigned i = 0; i < 4; ++i) b[0x1E + i] = static_cast<std::uint8_t>(g_.sectors >> (24 - 8 * i));
            }
        }
    }

    static std::uint8_t Lo(std::uint32_t n) { return static_cast<std::uint8_t>(n); }
    static std::uint8_t Hi(std::uint32_t n) { return static_cast<std::uint8_t>(n >> 8); }

    std::uint16_t Allocate(std::uint32_t clusters) {
        const std::uint16_t first = next_;
        for (std::uint32_t i = 0; i < clusters; ++i)
            SetFat(static_cast<std::uint16_t>(first + i), i + 1 == clusters ? 0xFFF : static_cast<std::uint16_t>(first + i + 1));
        next_ = static_cast<std::uint16_t>(next_ + clusters);
        return first;
    }

    std::size_t AddEntry(std::uint16_t folder, const std::string& base, const std::string& extension,
                         std::uint8_t attributes, std::uint16_t cluster, std::uint32_t size) {
        const std::size_t start = folder == kRoot ? RootOffset() : static_cast<std::size_t>(ClusterOffset(folder));
        const std::size_t count = folder == kRoot ? g_.rootEntries : ClusterBytes() / 32;
        std::size_t at = start;
        while (at < start + count * 32 && bytes_[at] != 0) at += 32;
        if (at == start + count * 32) return at;  // full: the entry is left out
        std::uint8_t* e = &bytes_[at];
        std::memset(e, 0, 32);
        std::memset(e, ' ', 11);
        for (std::size_t i = 0; i < base.size() && i < 18; ++i) e[i < 8 ? i : i + 4] = static_cast<std::uint8_t>(base[i]);
        for (std::size_t i = 0; i < extension.size() && i < 3; ++i) e[8 + i] = static_cast<std::uint8_t>(extension[i]);
        if (e[0] == 0xE5) e[0] = 0x05;
        e[11] = attributes;
        e[22] = 0x20;  // 12:01:00 on 1993-04-05
        e[23] = 0x60;
        e[24] = 0x85;
        e[25] = 0x1A;
        e[26] = static_cast<std::uint8_t>(cluster);
        e[27] = static_cast<std::uint8_t>(cluster >> 8);
        for (int i = 0; i < 4; ++i) e[28 + i] = static_cast<std::uint8_t>(size >> (8 * i));
        return at;
    }

    Geometry g_;
    std::uint32_t rootSector_;
    std::uint32_t dataSector_;
    Bytes bytes_;
    Boot boot_;
    Spill spill_;
    std::uint16_t next_ = 2;
};

// A D88 image of `disk` (2HD: 154 tracks of 8 sectors of 1024 bytes):
// each track's sectors stored in the order `order` gives their numbers R
// (1-based; empty: 1, 2, ...), the tracks in `absent` left out of the
// table. Tools write one image after another into one file: Concat them.
inline Bytes D88(const Bytes& disk, const std::vector<std::uint8_t>& order = {},
                 const std::vector<std::uint32_t>& absent = {}, const std::string& title = "FIXTURE") {
    constexpr std::uint32_t kSector = 1024, kPerTrack = 8, kTracks = 154, kHeader = 0x2B0;
    Bytes d88(kHeader, 0);
    std::memcpy(d88.data(), title.data(), std::min<std::size_t>(title.size(), 16));
    d88[0x1B] = 0x20;  // 2HD
    const auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (unsigned i = 0; i < 4; ++i) d88[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    for (std::uint32_t t = 0; t < kTracks; ++t) {
        if (std::find(absent.begin(), absent.end(), t) != absent.end()) continue;
        put32(0x20 + 4 * t, static_cast<std::uint32_t>(d88.size()));
        for (std::uint32_t i = 0; i < kPerTrack; ++i) {
            const std::uint8_t r = order.empty() ? static_cast<std::uint8_t>(i + 1) : order[i];
            const std::uint8_t head[16] = {static_cast<std::uint8_t>(t / 2), static_cast<std::uint8_t>(t % 2), r, 3,
                                           kPerTrack, 0, 0, 0, 0, 0, 0, 0, 0, 0, kSector & 0xFF, kSector >> 8};
            d88.insert(d88.end(), head, head + 16);
            const std::size_t at = (std::size_t{t} * kPerTrack + r - 1u) * kSector;
            for (std::uint32_t b = 0; b < kSector; ++b) d88.push_back(at + b < disk.size() ? disk[at + b] : 0xE5);
        }
    }
    put32(0x1C, static_cast<std::uint32_t>(d88.size()));
    return d88;
}

// A hard disk's partition: its table name, its place and length in the
// table's units, and the volume written there (the partition's first
// bytes; the rest of it reads as zeros).
struct Partition {
    std::string name = "Human68k";
    std::uint32_t start = 0;
    std::uint32_t length = 0;
    Bytes volume;
};

// A SCSI hard disk (`X68SCSI1`, units of 1 KiB, the table at 0x800) or a
// SASI one (no header, units of 256 bytes, the table at 0x400) of
// `units` in all; the image is as long as its last partition's volume
// reaches, or `units` when `whole`.
inline Bytes HardDisk(bool scsi, std::uint32_t units, const std::vector<Partition>& partitions, bool whole = false) {
    const std::uint32_t unit = scsi ? 1024 : 256;
    const std::size_t table = scsi ? 0x800 : 0x400;
    Bytes image(table + 0x10 + 16 * 15, 0);
    const auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (unsigned i = 0; i < 4; ++i) image[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
    };
    if (scsi) {
        std::memcpy(image.data(), "X68SCSI1", 8);
        image[8] = 0x02;  // 512-byte blocks
        put32(10, units * 2 - 1);
    }
    std::memcpy(&image[table], "X68K", 4);
    put32(table + 4, units);
    put32(table + 8, units);
    put32(table + 12, units - 1);
    for (std::size_t i = 0; i < partitions.size(); ++i) {
        const Partition& p = partitions[i];
        const std::size_t at = table + 16 * (i + 1);
        std::memset(&image[at], ' ', 8);
        std::memcpy(&image[at], p.name.data(), std::min<std::size_t>(p.name.size(), 8));
        put32(at + 8, p.start);
        put32(at + 12, p.length);
        const std::size_t place = std::size_t{p.start} * unit;
        if (image.size() < place + p.volume.size()) image.resize(place + p.volume.size(), 0);
        std::copy(p.volume.begin(), p.volume.end(), image.begin() + static_cast<long>(place));
    }
    if (whole) image.resize(std::size_t{units} * unit, 0);
    return image;
}

// A partition's layout: 1024-byte sectors, 512 root entries, and FAT16
// once the clusters pass FAT12's 4084, as the machine's formatter makes
// them (FAT sectors from its formula, a sector a cluster below 64 MiB).
inline Geometry PartitionGeometry(std::uint32_t sectors, std::uint32_t perCluster = 1, std::size_t held = 0) {
    Geometry g;
    g.sector = 1024;
    g.sectors = sectors;
    g.sectorsPerCluster = perCluster;
    g.rootEntries = 512;
    g.fat16 = sectors / perCluster > 4084;
    g.fatSectors = g.fat16 ? ((sectors / perCluster + 2) * 2 + 1023) / 1024 : ((sectors / perCluster + 2) * 3 / 2 + 1024) / 1024;
    g.media = 0xF7;
    g.held = held;
    return g;
}

inline Bytes Concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// `count` bytes that differ from file to file and from offset to offset.
inline Bytes Pattern(std::size_t count, std::uint8_t seed) {
    Bytes data(count);
    for (std::size_t i = 0; i < count; ++i) data[i] = static_cast<std::uint8_t>(i * 31u + seed + (i >> 8));
    return data;
}

}  // namespace diskfixture
