// Hard-disk images: a SCSI disk (.HDS, "X68SCSI1" at 0, its partition
// table at 0x800, in units of 1 KiB) or a SASI one (.HDF, no header, its
// table at 0x400, in units of 256 bytes). Each Human68k partition is a
// disk of its own, a run of the file; another system's is named and
// passed over, and so is one that starts past the end of the file.
#include <cstring>

#include "disk_openers.h"

namespace {

constexpr std::size_t kScsiTable = 0x800;
constexpr std::size_t kSasiTable = 0x400;
constexpr std::size_t kEntryBytes = 16;
constexpr int kMostPartitions = 15;

std::uint32_t Be32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// The table's name field for messages: its printable bytes, spaces cut.
std::string PartitionName(const std::uint8_t* name) {
    std::string text;
    for (int i = 0; i < 8; ++i) text += name[i] >= 0x20 && name[i] < 0x7F ? static_cast<char>(name[i]) : '?';
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

DiskPart Partition(ByteSource& bytes, std::uint64_t fileSize, const std::uint8_t* entry, int index, std::uint32_t unit) {
    DiskPart part;
    part.folder = PartitionFolder(index);
    // The start's top byte holds flags, not place.
    const std::uint64_t start = std::uint64_t{Be32(entry + 8) & 0xFFFFFFu} * unit;
    const std::uint64_t length = std::uint64_t{Be32(entry + 12)} * unit;
    if (std::memcmp(entry, "Human68k", 8) != 0) {
        part.problem = "a partition of another system (" + PartitionName(entry) + "): passed over";
    } else if (length == 0) {
        part.problem = "an empty partition";
    } else if (start >= fileSize) {
        part.problem = "the partition lies past the end of the image";
    } else if (fileSize - start < length) {
        part.note = "the partition ends past the end of the image";
    }
    const std::uint64_t end = start + length;
    part.image = DiskImage::Run(bytes, start, length, end < fileSize ? end : fileSize);
    part.image.kind = DiskKind::HardDisk;
    part.image.format = DiskFormat::Partition;
    return part;
}

}  // namespace

bool OpenHardDisk(ByteSource& bytes, std::uint64_t fileSize, const std::uint8_t* head, std::size_t got, DiskSet& set) {
    const bool scsi = got >= 8 && std::memcmp(head, "X68SCSI1", 8) == 0;
    const bool sasi = !scsi && got >= kSasiTable + 4 && std::memcmp(head + kSasiTable, "X68K", 4) == 0;
    if (!scsi && !sasi) return false;
    set.kind = DiskKind::HardDisk;
    set.plainlyDisk = true;
    const std::size_t table = scsi ? kScsiTable : kSasiTable;
    const std::uint32_t unit = scsi ? 1024 : 256;
    if (got < table + kEntryBytes || std::memcmp(head + table, "X68K", 4) != 0) {
        set.damage = "a hard disk without a partition table";
        return true;
    }
    for (int i = 0; i < kMostPartitions; ++i) {
        const std::size_t at = table + kEntryBytes * static_cast<std::size_t>(i + 1);
        if (at + kEntryBytes > got || head[at] == 0) break;
        set.disks.push_back(Partition(bytes, fileSize, head + at, i, unit));
    }
    if (set.disks.empty()) set.damage = "a hard disk with no partition";
    return true;
}
