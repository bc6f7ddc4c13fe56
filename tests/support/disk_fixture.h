// Builds X680x0 floppy images from a recipe, for the disk reader's tests
// and the fuzzers' seeds: a 2HD disk (1232 sectors of 1024 bytes, or a
// smaller layout of the caller's, for quick fuzzing) with
// either boot-sector style or none, folders, files with 18 + 3 and
// Shift-JIS names, deleted entries and labels; then as a raw image, cut
// short, or as a DIM that leaves its empty tracks out. The damage a test
// needs (a looping chain, a cluster outside the disk) is written over the
// FAT afterwards with SetFat.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace diskfixture {

using Bytes = std::vector<std::uint8_t>;

enum class Boot { FormatX, Human68k, None };

constexpr std::uint32_t kTrackBytes = 8 * 1024;  // a 2HD track, as DIM stores it
constexpr std::uint16_t kRoot = 0;

// The layout the parameter block states; one reserved sector, two FATs,
// a sector a cluster.
struct Geometry {
    std::uint32_t sector = 1024;
    std::uint32_t sectors = 1232;
    std::uint32_t fatSectors = 2;
    std::uint32_t rootEntries = 192;
};  // the root folder, where a folder's cluster is asked for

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
          bytes_(std::size_t{g_.sectors} * g_.sector, 0xE5) {
        // Formatting leaves the system area zeroed and the data area 0xE5.
        std::memset(bytes_.data(), 0, std::size_t{dataSector_} * g_.sector);
        WriteBoot(boot);
        SetFat(0, 0xFFE);  // media byte 0xFE, then FF FF
        SetFat(1, 0xFFF);
    }

    // A file named `base` (up to 18 bytes) and `extension` (up to 3) in the
    // folder at `folder`, with `data` in consecutive clusters.
    Written AddFile(std::uint16_t folder, const std::string& base, const std::string& extension, const Bytes& data,
                    std::uint8_t attributes = 0x20) {
        Written w;
        const std::uint32_t clusters = static_cast<std::uint32_t>((data.size() + g_.sector - 1) / g_.sector);
        if (clusters > 0) w.cluster = Allocate(clusters);
        for (std::size_t i = 0; i < data.size(); ++i) bytes_[ClusterOffset(w.cluster) + i] = data[i];
        w.entryOffset = AddEntry(folder, base, extension, attributes, w.cluster, static_cast<std::uint32_t>(data.size()));
        return w;
    }

    // A folder with its `.` and `..`; its cluster is returned.
    std::uint16_t AddFolder(std::uint16_t parent, const std::string& base, const std::string& extension = "") {
        const std::uint16_t cluster = Allocate(1);
        std::memset(&bytes_[ClusterOffset(cluster)], 0, g_.sector);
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

    // FAT entry `n` in both copies.
    void SetFat(std::uint16_t n, std::uint16_t value) {
        for (std::uint32_t copy = 0; copy < 2; ++copy) {
            std::uint8_t* fat = &bytes_[(1 + g_.fatSectors * copy) * std::size_t{g_.sector}];
            const std::size_t at = n * 3u / 2u;
            if (n % 2 == 0) {
                fat[at] = static_cast<std::uint8_t>(value);
                fat[at + 1] = static_cast<std::uint8_t>((fat[at + 1] & 0xF0) | (value >> 8 & 0x0F));
            } else {
                fat[at] = static_cast<std::uint8_t>((fat[at] & 0x0F) | (value << 4 & 0xF0));
                fat[at + 1] = static_cast<std::uint8_t>(value >> 4);
            }
        }
    }

    std::size_t ClusterOffset(std::uint16_t n) const { return (dataSector_ + n - 2u) * std::size_t{g_.sector}; }
    std::size_t RootOffset() const { return std::size_t{rootSector_} * g_.sector; }
    Bytes& bytes() { return bytes_; }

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
            const std::uint8_t block[] = {Lo(g_.sector), Hi(g_.sector), 1, 1, 0, 2, Lo(g_.rootEntries), Hi(g_.rootEntries),
                                          Lo(g_.sectors), Hi(g_.sectors), 0xFE, Lo(g_.fatSectors), Hi(g_.fatSectors),
                                          8, 0, 2, 0};
            std::memcpy(b + 0x0B, block, sizeof block);
            std::memcpy(b + 0x36, "FAT12   ", 8);
        } else {
            b[0] = 0x60;
            b[1] = 0x1C;
            std::memcpy(b + 2, "Hudson soft 2.00", 16);
            const std::uint8_t block[] = {Hi(g_.sector), Lo(g_.sector), 1, 2, 0x00, 0x01, Hi(g_.rootEntries),
                                          Lo(g_.rootEntries), Hi(g_.sectors), Lo(g_.sectors), 0xFE, Lo(g_.fatSectors)};
            std::memcpy(b + 0x12, block, sizeof block);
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
        const std::size_t start = folder == kRoot ? RootOffset() : ClusterOffset(folder);
        const std::size_t count = folder == kRoot ? g_.rootEntries : g_.sector / 32;
        std::size_t at = start;
        while (bytes_[at] != 0 && at < start + count * 32) at += 32;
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
    std::uint16_t next_ = 2;
};

// `count` bytes that differ from file to file and from offset to offset.
inline Bytes Pattern(std::size_t count, std::uint8_t seed) {
    Bytes data(count);
    for (std::size_t i = 0; i < count; ++i) data[i] = static_cast<std::uint8_t>(i * 31u + seed + (i >> 8));
    return data;
}

}  // namespace diskfixture
