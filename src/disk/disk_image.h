// The disks inside an image file, each as a map from its logical bytes to
// places in the file: one opener per format fills the map (raw floppies,
// DIM, D88, the partitions of a SCSI or SASI hard disk) and reading knows
// no format. A map is either one run of the file (raw images, partitions)
// or a table of sectors (DIM tracks, D88 sectors found by their own
// numbers). An absent sector reads as 0xE5, as formatting left it; bytes
// past the end of the file read as 0xE5 too but are reported missing, for
// no one can tell a trimmed image from a truncated one. The images keep a
// reference to the caller's bytes; a table is the one thing allocated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "eel/byte_source.h"

enum class DiskOpen {
    Opened,
    NotDiskImage,  // no known size, header or signature
    UnknownType,   // a DIM header of a media type not read here
    Unreadable,    // the source could not tell its size or give its first bytes
};

enum class DiskKind { Raw, Dim, D88, HardDisk };

// The floppy formats, as DIM's media type names them; a raw image's is
// guessed from its size (a 1,474,560-byte one may be 2HDE or 2HS as well:
// its boot sector says, and the file system reads it either way). A hard
// disk's partition is none of them.
enum class DiskFormat { TwoHD, TwoHS, TwoHC, TwoHDE, TwoHQ, Partition };

enum class DiskRead {
    Held,     // every byte is the image's, or an absent sector's fill
    Missing,  // some bytes lie past the end of the file: read as 0xE5
    Failed,   // the source stopped giving bytes before its end
};

class DiskImage {
public:
    static constexpr std::uint64_t kAbsent = ~std::uint64_t{0};

    DiskImage() = default;
    // `diskBytes` of disk, byte b at file offset `start` + b; the file's
    // bytes end at `fileEnd` (a partition's may end before the file).
    static DiskImage Run(ByteSource& bytes, std::uint64_t start, std::uint64_t diskBytes, std::uint64_t fileEnd);
    // A disk of `places.size()` sectors of `sectorBytes`, each at its file
    // offset or kAbsent; the file's bytes end at `fileEnd`.
    static DiskImage Table(ByteSource& bytes, std::uint32_t sectorBytes, std::vector<std::uint64_t> places,
                           std::uint64_t fileEnd);

    DiskOpen status = DiskOpen::NotDiskImage;
    DiskKind kind = DiskKind::Raw;
    DiskFormat format = DiskFormat::TwoHD;

    // `count` bytes of the disk from `offset` into `into`; past Size()
    // reads Missing.
    DiskRead Read(std::uint64_t offset, std::uint8_t* into, std::size_t count) const;
    // Whether the file holds those bytes, told from the map alone: Held
    // (an absent sector's fill counts) or Missing; nothing is read.
    DiskRead Holds(std::uint64_t offset, std::uint64_t count) const;
    // How many bytes the disk holds, stored or not.
    std::uint64_t Size() const { return diskSize_; }

private:
    DiskRead ReadStored(std::uint64_t fileOffset, std::uint8_t* into, std::size_t count) const;

    ByteSource* bytes_ = nullptr;
    std::uint64_t fileEnd_ = 0;
    std::uint64_t diskSize_ = 0;
    std::uint64_t start_ = 0;              // a run
    std::uint32_t sectorBytes_ = 0;        // a table: its sectors' size, else 0
    std::vector<std::uint64_t> places_;  // a table: each sector's offset, or kAbsent
};

// One disk of an image file: a floppy, one of a D88's images, or a hard
// disk's partition. A disk with a problem is named and passed over; one
// with a note is read, and the note said.
struct DiskPart {
    std::string folder;   // "" for a file's only floppy; else the folder its files go under
    DiskImage image;
    std::string problem;  // why it is passed over; "" when it is read
    std::string note;     // what is wrong with it that still lets it be read
};

struct DiskSet {
    DiskOpen status = DiskOpen::NotDiskImage;
    DiskKind kind = DiskKind::Raw;
    // A header, a signature or a Human68k boot sector says this file is a
    // disk, so one that cannot be read is damage, not some other file.
    bool plainlyDisk = false;
    std::vector<DiskPart> disks;
    std::string damage;  // what is wrong with the file as a whole
};

// Every disk the file holds, each as its own image.
DiskSet OpenDisks(ByteSource& bytes);

// The file's first disk (a floppy's only one), for callers of one disk.
DiskImage OpenDiskImage(ByteSource& bytes);

// The folder name of a hard disk's partition `index` (0-based in its
// table): "PART1", "PART2", ... after the table's order, so two partitions
// never share one and a partition keeps its name whatever the others hold.
std::string PartitionFolder(int index);
