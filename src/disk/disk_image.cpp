#include "disk_image.h"

#include <cstring>

namespace {

constexpr std::uint64_t k2HDBytes = 77u * 2u * 8u * 1024u;        // 1,261,568: XDF, HDM
constexpr std::uint64_t kLongest2HDBytes = 80u * 2u * 8u * 1024u;  // 80 cylinders, the most a drive steps to
constexpr std::uint64_t k2HQBytes = 80u * 2u * 18u * 512u;         // 1,474,560
constexpr std::uint64_t k2HCBytes = 80u * 2u * 15u * 512u;         // 1,228,800, also a short 2HD's size
constexpr std::size_t kDimHeaderBytes = 256;
constexpr std::uint8_t kFill = 0xE5;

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

bool IsDim(const std::uint8_t* header, std::size_t got) {
    static const char kSignature[] = "DIFC HEADER";
    return got >= kDimHeaderBytes && std::memcmp(header + 0xAB, kSignature, sizeof kSignature - 1) == 0;
}

}  // namespace

DiskRead DiskImage::ReadStored(std::uint64_t fileOffset, std::uint8_t* into, std::size_t count) {
    std::size_t wanted = count;
    if (fileOffset >= fileSize_) {
        wanted = 0;
    } else if (fileSize_ - fileOffset < count) {
        wanted = static_cast<std::size_t>(fileSize_ - fileOffset);
    }
    const std::size_t got = wanted > 0 ? bytes_->ReadAt(fileOffset, into, wanted) : 0;
    std::memset(into + got, kFill, count - got);
    if (got < wanted) return DiskRead::Failed;
    return wanted < count ? DiskRead::Missing : DiskRead::Held;
}

DiskRead DiskImage::Read(std::uint64_t offset, std::uint8_t* into, std::size_t count) {
    DiskRead worst = DiskRead::Held;
    while (count > 0) {
        // Raw images are one run; a DIM is read a track at a time.
        std::size_t part = count;
        DiskRead read;
        if (offset >= diskSize_) {
            std::memset(into, kFill, count);
            read = DiskRead::Missing;
        } else if (kind == DiskKind::Raw) {
            read = ReadStored(offset, into, count);
        } else {
            const std::uint64_t track = offset / trackBytes_;
            const std::uint32_t within = static_cast<std::uint32_t>(offset % trackBytes_);
            if (trackBytes_ - within < part) part = trackBytes_ - within;
            const std::uint64_t start = trackStart_[track];
            if (start == kAbsent) {
                std::memset(into, kFill, part);
                read = DiskRead::Held;
            } else {
                read = ReadStored(start + within, into, part);
            }
        }
        if (read == DiskRead::Failed || (read == DiskRead::Missing && worst == DiskRead::Held)) worst = read;
        if (read == DiskRead::Failed) return worst;
        offset += part;
        into += part;
        count -= part;
    }
    return worst;
}

DiskImage OpenDiskImage(ByteSource& bytes) {
    DiskImage image;
    image.bytes_ = &bytes;
    std::uint8_t header[kDimHeaderBytes];
    if (!bytes.Size(image.fileSize_)) {
        image.status = DiskOpen::Unreadable;
        return image;
    }
    const std::size_t wanted = image.fileSize_ < sizeof header ? static_cast<std::size_t>(image.fileSize_) : sizeof header;
    const std::size_t got = bytes.ReadAt(0, header, wanted);
    if (got < wanted) {
        image.status = DiskOpen::Unreadable;
        return image;
    }
    if (got >= 8 && std::memcmp(header, "X68SCSI1", 8) == 0) {
        image.status = DiskOpen::HardDisk;
        return image;
    }
    if (IsDim(header, got)) {
        const std::uint32_t trackBytes = DimTrackBytes(header[0]);
        if (trackBytes == 0) {
            image.status = DiskOpen::UnknownType;
            return image;
        }
        std::uint64_t next = kDimHeaderBytes;
        std::uint64_t present = 0;
        for (int t = 0; t < DiskImage::kDimTracks; ++t) present += header[1 + t] != 0 ? 1u : 0u;
        image.format = DimFormat(header[0]);
        image.trackBytes_ = trackBytes;
        // One converter writes type 2 (2HC) for 2HS images: the size says which.
        const std::uint64_t stored = image.fileSize_ - kDimHeaderBytes;
        const std::uint64_t twoHSTrack = 9u * 1024u;
        if (header[0] == 2 && present > 0 && stored == present * twoHSTrack && stored != present * trackBytes) {
            image.format = DiskFormat::TwoHS;
            image.trackBytes_ = static_cast<std::uint32_t>(twoHSTrack);
        }
        for (int t = 0; t < DiskImage::kDimTracks; ++t) {
            image.trackStart_[t] = header[1 + t] != 0 ? next : DiskImage::kAbsent;
            if (header[1 + t] != 0) next += image.trackBytes_;
        }
        image.kind = DiskKind::Dim;
        image.diskSize_ = std::uint64_t{image.trackBytes_} * DiskImage::kDimTracks;
        image.status = DiskOpen::Opened;
        return image;
    }
    const std::uint64_t size = image.fileSize_;
    const bool raw2HD = size > 0 && size % 1024 == 0 && size <= kLongest2HDBytes;
    if (!raw2HD && size != k2HQBytes) return image;
    image.format = size == k2HQBytes ? DiskFormat::TwoHQ : size == k2HCBytes ? DiskFormat::TwoHC : DiskFormat::TwoHD;
    // A short 2HD image is still a disk of 77 cylinders or more.
    image.diskSize_ = size < k2HDBytes ? k2HDBytes : size;
    image.status = DiskOpen::Opened;
    return image;
}
