#include "volume.h"

#include <cstring>

namespace {

constexpr std::uint32_t kMostClusters = 4084;  // FAT12's bound; FAT16 starts above it
constexpr std::uint32_t kBootBytes = 64;

std::uint32_t Le16(const std::uint8_t* p) { return p[0] | std::uint32_t{p[1]} << 8; }
std::uint32_t Be16(const std::uint8_t* p) { return std::uint32_t{p[0]} << 8 | p[1]; }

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
    layout.media = b[0x15];
    layout.sectorsPerFat = Le16(b + 0x16);
    return true;
}

// Human68k 2.x: a short branch over a 16-byte name and the block.
bool ReadBigEndianBlock(const std::uint8_t* b, VolumeLayout& layout) {
    if (b[0] != 0x60 || b[1] < 0x1C) return false;
    layout.style = BootStyle::Human68k;
    layout.bytesPerSector = Be16(b + 0x12);
    layout.sectorsPerCluster = b[0x14];
    layout.fatCount = b[0x15];
    layout.reservedSectors = Be16(b + 0x16);
    layout.rootEntries = Be16(b + 0x18);
    layout.totalSectors = Be16(b + 0x1A);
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

std::uint64_t DataSector(const VolumeLayout& l) {
    return std::uint64_t{l.reservedSectors} + std::uint64_t{l.fatCount} * l.sectorsPerFat + RootSectors(l);
}

// The number of clusters, or 0 when the sizes do not make a FAT12 disk
// that fits the image.
std::uint32_t ClusterCount(const VolumeLayout& l, std::uint64_t diskBytes) {
    if (l.bytesPerSector < 128 || l.bytesPerSector > 4096 || !PowerOfTwo(l.bytesPerSector)) return 0;
    if (!PowerOfTwo(l.sectorsPerCluster) || l.bytesPerSector * l.sectorsPerCluster > 32768) return 0;
    if (l.reservedSectors == 0 || l.fatCount == 0 || l.fatCount > 2 || l.rootEntries == 0) return 0;
    if (l.sectorsPerFat == 0 || std::uint64_t{l.totalSectors} * l.bytesPerSector > diskBytes) return 0;
    if (l.totalSectors <= DataSector(l)) return 0;
    const std::uint64_t clusters = (l.totalSectors - DataSector(l)) / l.sectorsPerCluster;
    if (clusters == 0 || clusters > kMostClusters) return 0;
    // Every cluster needs its 12 bits in one copy of the FAT.
    if ((clusters + 2) * 3 / 2 + 1 > std::uint64_t{l.sectorsPerFat} * l.bytesPerSector) return 0;
    return static_cast<std::uint32_t>(clusters);
}

bool FatSignature(const std::uint8_t* fat, std::uint8_t media) {
    return fat[0] == media && fat[1] == 0xFF && fat[2] == 0xFF;
}

}  // namespace

std::uint16_t Volume::Next(std::uint16_t n) const {
    const std::uint32_t at = std::uint32_t{n} * 3u / 2u;
    const std::uint32_t pair = fat_[at] | std::uint32_t{fat_[at + 1]} << 8;
    return static_cast<std::uint16_t>(n % 2 == 0 ? pair & 0xFFF : pair >> 4);
}

std::uint64_t Volume::RootOffset() const {
    return (std::uint64_t{layout.reservedSectors} + std::uint64_t{layout.fatCount} * layout.sectorsPerFat) *
           layout.bytesPerSector;
}

std::uint64_t Volume::ClusterOffset(std::uint16_t n) const {
    return (DataSector(layout) + (std::uint64_t{n} - kFirstCluster) * layout.sectorsPerCluster) * layout.bytesPerSector;
}

// Tries each layout the boot sector may hold, then the 2HD defaults; the
// first whose sizes fit and whose FAT agrees is the volume's.
Volume MountVolume(DiskImage& image) {
    Volume volume;
    volume.image_ = &image;
    std::uint8_t boot[kBootBytes];
    const DiskRead bootRead = image.Read(0, boot, sizeof boot);
    if (bootRead != DiskRead::Held) {
        volume.status = bootRead == DiskRead::Failed ? VolumeStatus::Unreadable : VolumeStatus::Truncated;
        return volume;
    }
    VolumeLayout candidates[3];
    int count = 0;
    if (ReadLittleEndianBlock(boot, candidates[count])) ++count;
    if (ReadBigEndianBlock(boot, candidates[count])) ++count;
    candidates[count++] = Defaults2HD();
    for (int i = 0; i < count; ++i) {
        const VolumeLayout& layout = candidates[i];
        const std::uint32_t clusters = ClusterCount(layout, image.Size());
        if (clusters == 0) continue;
        const std::uint32_t fatBytes = (clusters + 2) * 3 / 2 + 1;
        const std::uint64_t fatOffset = std::uint64_t{layout.reservedSectors} * layout.bytesPerSector;
        const DiskRead read = image.Read(fatOffset, volume.fat_, fatBytes);
        if (read != DiskRead::Held) {
            volume.status = read == DiskRead::Failed ? VolumeStatus::Unreadable : VolumeStatus::Truncated;
            return volume;
        }
        if (!FatSignature(volume.fat_, layout.media)) continue;
        if (layout.style == BootStyle::Defaults) {
            // Nothing but the FAT says this is a file system: its copy must agree.
            std::uint8_t copy[Volume::kFatBytes];
            const std::uint64_t copyOffset = fatOffset + std::uint64_t{layout.sectorsPerFat} * layout.bytesPerSector;
            if (image.Read(copyOffset, copy, fatBytes) != DiskRead::Held) continue;
            if (std::memcmp(copy, volume.fat_, fatBytes) != 0) continue;
        }
        std::uint8_t rootEnd[32];
        const std::uint64_t rootBytes = std::uint64_t{layout.rootEntries} * 32u;
        const DiskRead rootRead =
            image.Read(fatOffset + std::uint64_t{layout.fatCount} * layout.sectorsPerFat * layout.bytesPerSector +
                           rootBytes - sizeof rootEnd,
                       rootEnd, sizeof rootEnd);
        if (rootRead != DiskRead::Held) {
            volume.status = rootRead == DiskRead::Failed ? VolumeStatus::Unreadable : VolumeStatus::Truncated;
            return volume;
        }
        volume.layout = layout;
        volume.lastCluster_ = static_cast<std::uint16_t>(clusters + 1);
        volume.status = VolumeStatus::Mounted;
        return volume;
    }
    return volume;
}
