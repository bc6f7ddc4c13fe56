// The container of a floppy image: raw (XDF, HDM, 2HD, 2HC, 2HQ, and raw
// 2HD images cut short of their last tracks) or DIM (a header naming the
// tracks it stores). OpenDiskImage tells them apart; the image then reads
// the disk as one run of bytes, sector after sector, whatever the container
// left out: a DIM's absent tracks read as 0xE5, as formatting left them, and
// bytes past a short or cut file read as 0xE5 too but are reported missing,
// for no one can tell a trimmed image from a truncated one. Nothing is
// allocated; the image keeps a reference to its bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "eel/byte_source.h"

enum class DiskOpen {
    Opened,
    NotDiskImage,  // no known size or signature
    UnknownType,   // a DIM header of a media type not read here
    HardDisk,      // an X68SCSI1 hard-disk image: not read here
    Unreadable,    // the source could not tell its size or give its first bytes
};

enum class DiskKind { Raw, Dim };

// The floppy formats, as DIM's media type names them; a raw image's is
// guessed from its size (a 1,474,560-byte one may be 2HDE or 2HS as well:
// its boot sector says, and the file system reads it either way).
enum class DiskFormat { TwoHD, TwoHS, TwoHC, TwoHDE, TwoHQ };

enum class DiskRead {
    Held,     // every byte is the image's, or an absent track's fill
    Missing,  // some bytes lie past the end of the file: read as 0xE5
    Failed,   // the source stopped giving bytes before its end
};

class DiskImage {
public:
    DiskOpen status = DiskOpen::NotDiskImage;
    DiskKind kind = DiskKind::Raw;
    DiskFormat format = DiskFormat::TwoHD;

    // The bytes of the whole disk, of which `into` gets `count` from
    // `offset`; past Size() reads Missing.
    DiskRead Read(std::uint64_t offset, std::uint8_t* into, std::size_t count);
    // How many bytes the disk holds, stored or not.
    std::uint64_t Size() const { return diskSize_; }

private:
    friend DiskImage OpenDiskImage(ByteSource& bytes);
    static constexpr int kDimTracks = 170;  // the header's one byte a track, 0x01..0xAA
    static constexpr std::uint64_t kAbsent = ~std::uint64_t{0};

    DiskRead ReadStored(std::uint64_t fileOffset, std::uint8_t* into, std::size_t count);

    ByteSource* bytes_ = nullptr;
    std::uint64_t fileSize_ = 0;
    std::uint64_t diskSize_ = 0;
    std::uint32_t trackBytes_ = 0;           // DIM only
    std::uint64_t trackStart_[kDimTracks]{};  // DIM only: file offset, or kAbsent
};

DiskImage OpenDiskImage(ByteSource& bytes);
