// The Human68k file system of one disk: its layout from the boot sector's
// parameter block (the FORMAT.X style, little-endian, or the Human68k
// style, big-endian, as floppies and hard-disk partitions have it), or, on
// a floppy with none, the 2HD defaults once its FAT says it is one. A
// layout is trusted only when its sizes make a FAT and its FAT starts with
// the media byte, FF, FF. FAT12 up to 4084 clusters, else FAT16 (its
// entries big-endian under a big-endian block). The first FAT copy is
// read, as the machine does; a second that differs is noted. The volume
// holds the FAT and checks each step of a chain (ClaimCluster), the one
// place every walk of a chain goes through.
#pragma once

#include <cstdint>
#include <vector>

#include "cluster_set.h"
#include "disk_damage.h"
#include "disk_image.h"

enum class BootStyle {
    FormatX,   // LE block at 0x0B (FORMAT.X, and PC-style disks such as mtools makes)
    Human68k,  // BE block at 0x12 (Human68k floppies and hard-disk partitions)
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

constexpr std::uint32_t kFirstCluster = 2;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFFu;  // what Next() gives for FAT12's 0xFF8.. and FAT16's 0xFFF8..

class Volume {
public:
    VolumeStatus status = VolumeStatus::NoFileSystem;
    VolumeLayout layout;
    bool fat16 = false;
    bool fatCopiesDiffer = false;  // the first copy is the one read
    bool claimsMore = false;       // the layout holds more sectors than the disk: those there are are read

    // The FAT's entry for cluster `n` (kFirstCluster..LastCluster()), an
    // end of chain as kEndOfChain.
    std::uint32_t Next(std::uint32_t n) const;
    std::uint32_t LastCluster() const { return lastCluster_; }
    std::uint32_t ClusterBytes() const { return layout.bytesPerSector * layout.sectorsPerCluster; }
    std::uint64_t ClusterOffset(std::uint32_t n) const;
    std::uint64_t RootOffset() const;
    const DiskImage& Image() const { return *image_; }

private:
    friend Volume MountVolume(const DiskImage& image);

    const DiskImage* image_ = nullptr;
    std::uint32_t lastCluster_ = 0;
    std::vector<std::uint8_t> fat_;
};

Volume MountVolume(const DiskImage& image);

// One cluster of a chain, checked: on the disk (a free, reserved or bad one
// is damage); and, claimed, not passed before in this walk, which marks it.
DiskDamage CheckCluster(const Volume& volume, std::uint32_t n);
DiskDamage ClaimCluster(const Volume& volume, std::uint32_t n, ClusterSet& passed);
