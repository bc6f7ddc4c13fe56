#include "disk_image.h"

#include <cstring>
#include <utility>

#include "disk_openers.h"

namespace {

constexpr std::uint8_t kFill = 0xE5;

}  // namespace

DiskImage DiskImage::Run(ByteSource& bytes, std::uint64_t start, std::uint64_t diskBytes, std::uint64_t fileEnd) {
    DiskImage image;
    image.status = DiskOpen::Opened;
    image.bytes_ = &bytes;
    image.start_ = start;
    image.diskSize_ = diskBytes;
    image.fileEnd_ = fileEnd;
    return image;
}

DiskImage DiskImage::Table(ByteSource& bytes, std::uint32_t sectorBytes, std::vector<std::uint64_t> places,
                           std::uint64_t fileEnd) {
    DiskImage image;
    image.status = DiskOpen::Opened;
    image.bytes_ = &bytes;
    image.sectorBytes_ = sectorBytes;
    image.diskSize_ = std::uint64_t{sectorBytes} * places.size();
    image.places_ = std::move(places);
    image.fileEnd_ = fileEnd;
    return image;
}

DiskRead DiskImage::ReadStored(std::uint64_t fileOffset, std::uint8_t* into, std::size_t count) const {
    std::size_t wanted = count;
    if (fileOffset >= fileEnd_) {
        wanted = 0;
    } else if (fileEnd_ - fileOffset < count) {
        wanted = static_cast<std::size_t>(fileEnd_ - fileOffset);
    }
    const std::size_t got = wanted > 0 ? bytes_->ReadAt(fileOffset, into, wanted) : 0;
    std::memset(into + got, kFill, count - got);
    if (got < wanted) return DiskRead::Failed;
    return wanted < count ? DiskRead::Missing : DiskRead::Held;
}

DiskRead DiskImage::Read(std::uint64_t offset, std::uint8_t* into, std::size_t count) const {
    DiskRead worst = DiskRead::Held;
    while (count > 0) {
        // A run is read at once; a table a sector at a time.
        std::size_t part = count;
        DiskRead read;
        if (offset >= diskSize_) {
            std::memset(into, kFill, count);
            read = DiskRead::Missing;
        } else if (sectorBytes_ == 0) {
            if (diskSize_ - offset < part) part = static_cast<std::size_t>(diskSize_ - offset);
            read = ReadStored(start_ + offset, into, part);
        } else {
            const std::uint64_t sector = offset / sectorBytes_;
            const std::uint32_t within = static_cast<std::uint32_t>(offset % sectorBytes_);
            if (sectorBytes_ - within < part) part = sectorBytes_ - within;
            const std::uint64_t place = places_[static_cast<std::size_t>(sector)];
            if (place == kAbsent) {
                std::memset(into, kFill, part);
                read = DiskRead::Held;
            } else {
                read = ReadStored(place + within, into, part);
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

DiskRead DiskImage::Holds(std::uint64_t offset, std::uint64_t count) const {
    if (offset > diskSize_ || diskSize_ - offset < count) return DiskRead::Missing;
    if (count == 0) return DiskRead::Held;
    if (sectorBytes_ == 0) return start_ + offset + count <= fileEnd_ ? DiskRead::Held : DiskRead::Missing;
    const std::uint64_t end = offset + count;
    for (std::uint64_t sector = offset / sectorBytes_; sector * sectorBytes_ < end; ++sector) {
        const std::uint64_t place = places_[static_cast<std::size_t>(sector)];
        if (place == kAbsent) continue;
        // The sector's bytes up to the last one asked for must be in the file.
        const std::uint64_t last = (sector + 1) * sectorBytes_ < end ? (sector + 1) * sectorBytes_ : end;
        if (place + (last - sector * sectorBytes_) > fileEnd_) return DiskRead::Missing;
    }
    return DiskRead::Held;
}

DiskSet OpenDisks(ByteSource& bytes) {
    DiskSet set;
    std::uint64_t fileSize = 0;
    if (!bytes.Size(fileSize)) {
        set.status = DiskOpen::Unreadable;
        return set;
    }
    std::uint8_t head[kHeadBytes];
    const std::size_t wanted = fileSize < sizeof head ? static_cast<std::size_t>(fileSize) : sizeof head;
    const std::size_t got = bytes.ReadAt(0, head, wanted);
    if (got < wanted) {
        set.status = DiskOpen::Unreadable;
        return set;
    }
    // Headers first, the surest first (a SASI disk's table is only four
    // bytes at 0x400, where a DIM's first track lies): any of them may
    // have a floppy's size too.
    if (OpenDim(bytes, fileSize, head, got, set) || OpenHardDisk(bytes, fileSize, head, got, set) ||
        OpenD88(bytes, fileSize, head, got, set) || OpenRawFloppy(bytes, fileSize, head, got, set)) {
        if (set.status == DiskOpen::NotDiskImage) set.status = DiskOpen::Opened;
    }
    return set;
}

DiskImage OpenDiskImage(ByteSource& bytes) {
    DiskSet set = OpenDisks(bytes);
    if (set.disks.empty()) {
        DiskImage none;
        none.status = set.status == DiskOpen::Opened ? DiskOpen::NotDiskImage : set.status;
        return none;
    }
    return std::move(set.disks.front().image);
}

std::string PartitionFolder(int index) { return "PART" + std::to_string(index + 1); }
