// The openers OpenDisks chooses between, one per format: each, when the
// file is of its format, fills a DiskSet's disks from the file's header
// (`head`, its first `got` bytes, at most kHeadBytes) and returns true;
// else it leaves the set alone and returns false.
#pragma once

#include "disk_image.h"

constexpr std::size_t kHeadBytes = 0x800 + 0x10 + 15 * 16;  // through a SCSI disk's whole partition table

// A raw floppy image: any size from 4 KiB to 80 cylinders of 2HD (a short
// or cut one too), or a 2HQ's; plainly a disk when its boot sector says so
// or its size is within a track of a floppy's. Whether it holds a file
// system is the volume's to find.
bool OpenRawFloppy(ByteSource& bytes, std::uint64_t fileSize, const std::uint8_t* head, std::size_t got, DiskSet& set);
// A DIM: its header names the tracks stored.
bool OpenDim(ByteSource& bytes, std::uint64_t fileSize, const std::uint8_t* head, std::size_t got, DiskSet& set);
// One or more D88 images, one after another in the file.
bool OpenD88(ByteSource& bytes, std::uint64_t fileSize, const std::uint8_t* head, std::size_t got, DiskSet& set);
// A SCSI (X68SCSI1) or SASI hard disk: the partitions of its X68K table.
bool OpenHardDisk(ByteSource& bytes, std::uint64_t fileSize, const std::uint8_t* head, std::size_t got, DiskSet& set);

// Whether a disk's first sector is a boot sector of the machine's own
// (FORMAT.X's, Human68k 2.x's) or a PC-style one with a FAT12 block.
bool LooksLikeBootSector(const std::uint8_t* head, std::size_t got);
