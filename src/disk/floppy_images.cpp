#include <cstring>

#include "disk_openers.h"

namespace {

constexpr std::uint64_t k2HDBytes = 77u * 2u * 8u * 1024u;        // 1,261,568: XDF, HDM
constexpr std::uint64_t kLongest2HDBytes = 80u * 2u * 8u * 1024u;  // 80 cylinders, the most a drive steps to
constexpr std::uint64_t k2HQBytes = 80u * 2u * 18u * 512u;         // 1,474,560
constexpr std::uint64_t k2HCBytes = 80u * 2u * 15u * 512u;         // 1,228,800, also a short 2HD's size
constexpr std::uint64_t kSmallestRawBytes = 4u * 1024u;  // less than any floppy's boot sector and FATs
constexpr std::size_t kDimHeaderBytes = 256;
constexpr int kDimTracks = 170;  // the header's one byte a track, 0x01..0xAA

std::uint32_t DimTrackBytes(std::uint8_t type) {
    switch (type) {
    case 0: return 8u * 1024u;   // 2HD
    case 1: return 9u * 1024u;   // 2HS
    case 2: return 15u * 512u;   // 2HC
    case 3: return 9u * 1024u;   // 2HDE
    case 9: return 18u * 512u;   // 2HQ
    default: return 0;
    }
}

DiskFormat DimFormat(std::uint8_t type) {
    switch (type) {
    case 1: return DiskFormat::TwoHS;
    case 2: return DiskFormat::TwoHC;
    case 3: return DiskFormat::TwoHDE;
    case 9: return DiskFormat::TwoHQ;
    default: return DiskFormat::TwoHD;
    }
}

bool Printable(const std::uint8_t* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        if (bytes[i] < 0x20 || bytes[i] == 0x7F) return false;
    }
    return true;
}

}  // namespace

bool LooksLikeBootSector(const std::uint8_t* b, std::size_t got) {
    if (got < 0x40) return false;
    const bool formatX = b[0] == 0x60 && b[2] == 0x90 && std::memcmp(b + 3, "X68IPL", 6) == 0;
    const std::uint32_t sectorBytes = std::uint32_t{b[0x12]} << 8 | b[0x13];
    const bool human68k = b[0] == 0x60 && b[1] >= 0x1C && Printable(b + 2, 16) &&
                          (sectorBytes == 256 || sectorBytes == 512 || sectorBytes == 1024);
    const bool pcStyle = (b[0] == 0xEB || b[0] == 0xE9) && std::memcmp(b + 0x36, "FAT12", 5) == 0;
    return formatX || human68k || pcStyle;
}

bool OpenDim(ByteSource& bytes, std::uint64_t fileSize, const std::uint8_t* header, std::size_t got, DiskSet& set) {
    static const char kSignature[] = "DIFC HEADER";
    if (got < kDimHeaderBytes || std::memcmp(header + 0xAB, kSignature, sizeof kSignature - 1) != 0) return false;
    set.kind = DiskKind::Dim;
    set.plainlyDisk = true;
    std::uint32_t trackBytes = DimTrackBytes(header[0]);
    if (trackBytes == 0) {
        set.status = DiskOpen::UnknownType;
        return true;
    }
    DiskFormat format = DimFormat(header[0]);
    std::uint64_t present = 0;
    for (int t = 0; t < kDimTracks; ++t) present += header[1 + t] != 0 ? 1u : 0u;
    // One converter writes type 2 (2HC) for 2HS images: the size says which.
    const std::uint64_t stored = fileSize - kDimHeaderBytes;
    const std::uint64_t twoHSTrack = 9u * 1024u;
    if (header[0] == 2 && present > 0 && stored == present * twoHSTrack && stored != present * trackBytes) {
        format = DiskFormat::TwoHS;
        trackBytes = static_cast<std::uint32_t>(twoHSTrack);
    }
    // Tracks marked absent are not in the file: each stored one follows the last.
    std::vector<std::uint64_t> places(kDimTracks, DiskImage::kAbsent);
    std::uint64_t next = kDimHeaderBytes;
    for (int t = 0; t < kDimTracks; ++t) {
        if (header[1 + t] == 0) continue;
        places[static_cast<std::size_t>(t)] = next;
        next += trackBytes;
    }
    DiskPart part;
    part.image = DiskImage::Table(bytes, trackBytes, std::move(places), fileSize);
    part.image.kind = DiskKind::Dim;
    part.image.format = format;
    set.disks.push_back(std::move(part));
    return true;
}

namespace {

// Within a track of a floppy's whole size: a disk cut short or padded by a
// tool, not some other file of about that size.
bool NearAFloppysSize(std::uint64_t size) {
    constexpr std::uint64_t kTrack = 8u * 1024u;
    for (const std::uint64_t whole : {k2HDBytes, k2HCBytes, kLongest2HDBytes, k2HQBytes}) {
        if (size <= whole && whole - size <= kTrack) return true;
    }
    return false;
}

}  // namespace

bool OpenRawFloppy(ByteSource& bytes, std::uint64_t size, const std::uint8_t* head, std::size_t got, DiskSet& set) {
    // Any size up to 80 cylinders may be a floppy cut short, even inside a
    // sector; its file system says whether it is one. A smaller file (a
    // raw palette, say, whose colours may read as a boot sector) is none.
    if (size < kSmallestRawBytes || (size > kLongest2HDBytes && size != k2HQBytes)) return false;
    set.kind = DiskKind::Raw;
    set.plainlyDisk = LooksLikeBootSector(head, got) || NearAFloppysSize(size);
    DiskPart part;
    // A short 2HD image is still a disk of 77 cylinders or more.
    const std::uint64_t rounded = (size + 1023) / 1024 * 1024;
    part.image = DiskImage::Run(bytes, 0, rounded < k2HDBytes ? k2HDBytes : rounded, size);
    part.image.kind = DiskKind::Raw;
    part.image.format = size == k2HQBytes   ? DiskFormat::TwoHQ
                        : size == k2HCBytes ? DiskFormat::TwoHC
                                            : DiskFormat::TwoHD;
    if (size % 1024 != 0) part.note = "the image ends inside a sector (cut short)";
    set.disks.push_back(std::move(part));
    return true;
}
