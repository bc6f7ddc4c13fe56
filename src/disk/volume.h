// The Human68k file system of a floppy image: its layout from the boot
// sector's parameter block (the FORMAT.X style, little-endian, or the
// Human68k 2.x style, big-endian), or, on a disk with none, the 2HD
// defaults once its FAT says it is one. A layout is trusted only when its
// sizes fit the disk and its FAT starts with the media byte, FF, FF. The
// volume holds the FAT (FAT12 only: no floppy has more than 4084 clusters)
// and follows chains one step at a time; callers clamp them.
#pragma once

#include <cstdint>

#include "disk_image.h"

enum class BootStyle {
    FormatX,   // LE block at 0x0B (FORMAT.X, and PC-style disks such as mtools makes)
    Human68k,  // BE block at 0x12 (Human68k 2.x)
    Defaults,  // no parameter block: the 2HD layout
};

enum class VolumeStatus {
    Mounted,
    NoFileSystem,  // no layout that fits the disk and its FAT
    Truncated,     // the image ends before the FAT or the root folder
    Unreadable,    // the source stopped giving bytes
};

struct VolumeLayout {
    BootStyle style = BootStyle::Defaults;
    std::uint32_t bytesPerSector = 0;
    std::uint32_t sectorsPerCluster = 0;
    std::uint32_t reservedSectors = 0;
    std::uint32_t fatCount = 0;
    std::uint32_t rootEntries = 0;
    std::uint32_t totalSectors = 0;
    std::uint32_t sectorsPerFat = 0;
    std::uint8_t media = 0;
};

constexpr std::uint16_t kFirstCluster = 2;
constexpr std::uint16_t kEndOfChain = 0xFF8;  // and above; Human68k writes 0xFFF

class Volume {
public:
    VolumeStatus status = VolumeStatus::NoFileSystem;
    VolumeLayout layout;

    // The FAT's entry for cluster `n` (kFirstCluster..LastCluster()).
    std::uint16_t Next(std::uint16_t n) const;
    std::uint16_t LastCluster() const { return lastCluster_; }
    std::uint32_t ClusterBytes() const { return layout.bytesPerSector * layout.sectorsPerCluster; }
    std::uint64_t ClusterOffset(std::uint16_t n) const;
    std::uint64_t RootOffset() const;
    DiskImage& Image() const { return *image_; }

private:
    friend Volume MountVolume(DiskImage& image);
    // 4084 clusters and the two reserved entries, 12 bits each.
    static constexpr std::uint32_t kFatBytes = 4086u * 3u / 2u + 1u;

    DiskImage* image_ = nullptr;
    std::uint16_t lastCluster_ = 0;
    std::uint8_t fat_[kFatBytes]{};
};

Volume MountVolume(DiskImage& image);
