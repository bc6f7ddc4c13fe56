#include "volume.h"

#include <cstring>

namespace {

constexpr std::uint32_t kMostFat12Clusters = 4084;  // FAT16 starts above it
constexpr std::uint32_t kMostFat16Clusters = 65524;
constexpr std::uint32_t kBootBytes = 64;

std::uint32_t Le16(const std::uint8_t* p) { return p[0] | std::uint32_t{p[1]} << 8; }
std::uint32_t Be16(const std::uint8_t* p) { return std::uint32_t{p[0]} << 8 | p[1]; }
std::uint32_t Be32(const std::uint8_t* p) { return Be16(p) << 16 | Be16(p + 2); }

bool PowerOfTwo(std::uint32_t n) { return n != 0 && (n & (n - 1)) == 0; }

// The PC-style block FORMAT.X writes after its own jump and name.
bool ReadLittleEndianBlock(const std::uint8_t* b, VolumeLayout& layout) {
    const bool formatX = b[0] == 0x60 && b[2] == 0x90;
    const bool pcStyle = b[0] == 0xEB || b[0] == 0xE9;
    if (!formatX && !pcStyle) return false;
    layout.style = BootStyle::FormatX;
    layout.bytesPerSector = Le16(b + 0x0B);
    layout.sectorsPerCluster = b[0x0D];
    layout.reservedSectors = Le16(b + 0x0E);
    layout.fatCount = b[0x10];
    layout.rootEntries = Le16(b + 0x11);
    layout.totalSectors = Le16(b + 0x13);
    if (layout.totalSectors == 0) layout.totalSectors = Le16(b + 0x20) | Le16(b + 0x22) << 16;
    layout.media = b[0x15];
    layout.sectorsPerFat = Le16(b + 0x16);
    return true;
}

// Human68k: a short branch over a 16-byte name and the block; a hard
// disk's partition keeps its sector count in the long word at 0x1E.
bool ReadBigEndianBlock(const std::uint8_t* b, VolumeLayout& layout) {
    if (b[0] != 0x60 || b[1] < 0x1C) return false;
    layout.style = BootStyle::Human68k;
    layout.bytesPerSector = Be16(b + 0x12);
    layout.sectorsPerCluster = b[0x14];
    layout.fatCount = b[0x15];
    layout.reservedSectors = Be16(b + 0x16);
    layout.rootEntries = Be16(b + 0x18);
    layout.totalSectors = Be16(b + 0x1A);
    if (layout.totalSectors == 0) layout.totalSectors = Be32(b + 0x1E);
    layout.media = b[0x1C];
    layout.sectorsPerFat = b[0x1D];
    return true;
}

VolumeLayout Defaults2HD() {
    VolumeLayout layout;
    layout.style = BootStyle::Defaults;
    layout.bytesPerSector = 1024;
    layout.sectorsPerCluster = 1;
    layout.reservedSectors = 1;
    layout.fatCount = 2;
    layout.rootEntries = 192;
    layout.totalSectors = 1232;
    layout.sectorsPerFat = 2;
    layout.media = 0xFE;
    return layout;
}

std::uint64_t RootSectors(const VolumeLayout& l) {
    return (std::uint64_t{l.rootEntries} * 32u + l.bytesPerSector - 1) / l.bytesPerSector;
}

std::uint64_t FatOffset(const VolumeLayout& l) { return std::uint64_t{l.reservedSectors} * l.bytesPerSector; }

std::uint64_t FatBytes(const VolumeLayout& l) { return std::uint64_t{l.sectorsPerFat} * l.bytesPerSector; }

std::uint64_t DataSector(const VolumeLayout& l) {
    return std::uint64_t{l.reservedSectors} + std::uint64_t{l.fatCount} * l.sectorsPerFat + RootSectors(l);
}

// The bytes of one FAT copy that its clusters use.
std::uint64_t FatBytesUsed(std::uint32_t clusters, bool fat16) {
    return fat16 ? (std::uint64_t{clusters} + 2) * 2 : (std::uint64_t{clusters} + 2) * 3 / 2 + 1;
}

struct Shape {
    std::uint32_t clusters = 0;  // 0: the sizes make no FAT
    bool fat16 = false;
    bool claimsMore = false;
};

// The clusters of a layout on a disk of `diskBytes`: its claimed sectors,
// or the sectors there are when it claims more.
Shape ClusterShape(const VolumeLayout& l, std::uint64_t diskBytes) {
    Shape shape;
    if (l.bytesPerSector < 128 || l.bytesPerSector > 4096 || !PowerOfTwo(l.bytesPerSector)) return shape;
    if (!PowerOfTwo(l.sectorsPerCluster) || l.bytesPerSector * l.sectorsPerCluster > 65536) return shape;
    if (l.reservedSectors == 0 || l.fatCount == 0 || l.fatCount > 2 || l.rootEntries == 0) return shape;
    if (l.sectorsPerFat == 0) return shape;
    std::uint64_t sectors = l.totalSectors;
    const std::uint64_t there = diskBytes / l.bytesPerSector;
    if (sectors > there) {
        shape.claimsMore = true;
        sectors = there;
    }
    if (sectors <= DataSector(l)) return shape;
    const std::uint64_t clusters = (sectors - DataSector(l)) / l.sectorsPerCluster;
    if (clusters == 0 || clusters > kMostFat16Clusters) return shape;
    // The FAT's kind follows the layout's own count, not a cut disk's.
    const std::uint64_t claimed = l.totalSectors > DataSector(l) ? (l.totalSectors - DataSector(l)) / l.sectorsPerCluster : 0;
    shape.fat16 = claimed > kMostFat12Clusters;
    // Every cluster needs its entry in one copy of the FAT.
    if (FatBytesUsed(static_cast<std::uint32_t>(clusters), shape.fat16) > FatBytes(l)) return shape;
    shape.clusters = static_cast<std::uint32_t>(clusters);
    return shape;
}

bool FatSignature(const std::vector<std::uint8_t>& fat, std::uint8_t media) {
    return fat.size() >= 3 && fat[0] == media && fat[1] == 0xFF && fat[2] == 0xFF;
}

VolumeStatus ReadFailure(DiskRead read) {
    return read == DiskRead::Failed ? VolumeStatus::Unreadable : VolumeStatus::Truncated;
}

}  // namespace

std::uint32_t Volume::Next(std::uint32_t n) const {
    if (fat16) {
        const std::uint8_t* at = &fat_[std::size_t{n} * 2];
        const std::uint32_t value = layout.style == BootStyle::Human68k ? Be16(at) : Le16(at);
        return value >= 0xFFF8 ? kEndOfChain : value;
    }
    const std::size_t at = std::size_t{n} * 3u / 2u;
    const std::uint32_t pair = fat_[at] | std::uint32_t{fat_[at + 1]} << 8;
    const std::uint32_t value = n % 2 == 0 ? pair & 0xFFF : pair >> 4;
    return value >= 0xFF8 ? kEndOfChain : value;
}

std::uint64_t Volume::RootOffset() const {
    return FatOffset(layout) + std::uint64_t{layout.fatCount} * FatBytes(layout);
}

std::uint64_t Volume::ClusterOffset(std::uint32_t n) const {
    return (DataSector(layout) + (std::uint64_t{n} - kFirstCluster) * layout.sectorsPerCluster) * layout.bytesPerSector;
}

// Tries each layout the boot sector may hold, then the 2HD defaults; the
// first whose sizes fit and whose FAT agrees is the volume's.
Volume MountVolume(const DiskImage& image) {
    Volume volume;
    volume.image_ = &image;
    std::uint8_t boot[kBootBytes];
    const DiskRead bootRead = image.Read(0, boot, sizeof boot);
    if (bootRead != DiskRead::Held) {
        volume.status = ReadFailure(bootRead);
        return volume;
    }
    VolumeLayout candidates[3];
    int count = 0;
    if (ReadLittleEndianBlock(boot, candidates[count])) ++count;
    if (ReadBigEndianBlock(boot, candidates[count])) ++count;
    candidates[count++] = Defaults2HD();
    for (int i = 0; i < count; ++i) {
        const VolumeLayout& layout = candidates[i];
        const Shape shape = ClusterShape(layout, image.Size());
        if (shape.clusters == 0) continue;
        const std::size_t used = static_cast<std::size_t>(FatBytesUsed(shape.clusters, shape.fat16));
        volume.fat_.assign(used, 0);
        const DiskRead read = image.Read(FatOffset(layout), volume.fat_.data(), used);
        if (read != DiskRead::Held) {
            volume.status = ReadFailure(read);
            return volume;
        }
        if (!FatSignature(volume.fat_, layout.media)) continue;
        bool copiesDiffer = false;
        if (layout.fatCount > 1) {
            std::vector<std::uint8_t> copy(used, 0);
            const DiskRead copyRead = image.Read(FatOffset(layout) + FatBytes(layout), copy.data(), used);
            copiesDiffer = copyRead != DiskRead::Held || copy != volume.fat_;
        }
        // Nothing but the FAT says a disk without a block holds a file
        // system: its copy must agree.
        if (layout.style == BootStyle::Defaults && copiesDiffer) continue;
        std::uint8_t rootEnd[32];
        const std::uint64_t rootBytes = std::uint64_t{layout.rootEntries} * 32u;
        const DiskRead rootRead =
            image.Read(FatOffset(layout) + layout.fatCount * FatBytes(layout) + rootBytes - sizeof rootEnd, rootEnd,
                       sizeof rootEnd);
        if (rootRead != DiskRead::Held) {
            volume.status = ReadFailure(rootRead);
            return volume;
        }
        volume.layout = layout;
        volume.fat16 = shape.fat16;
        volume.claimsMore = shape.claimsMore;
        volume.fatCopiesDiffer = copiesDiffer;
        volume.lastCluster_ = shape.clusters + 1;
        volume.status = VolumeStatus::Mounted;
        return volume;
    }
    volume.fat_.clear();
    return volume;
}

DiskDamage CheckCluster(const Volume& volume, std::uint32_t n) {
    if (n == 0) return DiskDamage::FreeClusterInChain;
    if (n < kFirstCluster || n > volume.LastCluster()) return DiskDamage::ClusterOutsideDisk;
    return DiskDamage::None;
}

DiskDamage ClaimCluster(const Volume& volume, std::uint32_t n, ClusterSet& passed) {
    const DiskDamage damage = CheckCluster(volume, n);
    if (damage != DiskDamage::None) return damage;
    return passed.Mark(n) ? DiskDamage::None : DiskDamage::ChainLoops;
}
