#include "folder.h"

#include <cstring>

namespace {

constexpr std::uint8_t kDeleted = 0xE5;
constexpr std::uint8_t kStoredE5 = 0x05;
constexpr std::uint8_t kVolumeLabel = 0x08;

std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

bool IsDotEntry(const std::uint8_t (&raw)[32]) {
    static const char kDot[] = ".          ";
    static const char kDotDot[] = "..         ";
    return std::memcmp(raw, kDot, 11) == 0 || std::memcmp(raw, kDotDot, 11) == 0;
}

// Bytes 12..21 carry the name's 10 more bytes only when they are name
// bytes followed by NULs: other systems keep times there, which start with
// a byte below 0x20 or hold bytes after a NUL.
bool HoldsNameTail(const std::uint8_t* tail) {
    int i = 0;
    while (i < 10 && tail[i] >= 0x20) ++i;
    while (i < 10 && tail[i] == 0) ++i;
    return i == 10;
}

// A NUL would end a name early and '/' would split it in two for every
// caller, so both become '_'; Human68k writes neither into a name.
char NameByte(std::uint8_t byte) { return byte == 0 || byte == '/' ? '_' : static_cast<char>(byte); }

DiskDamage ReadDamage(DiskRead read) {
    return read == DiskRead::Failed ? DiskDamage::Unreadable : DiskDamage::NotInImage;
}

}  // namespace

void DecodeEntryName(const std::uint8_t (&raw)[32], DiskEntry& entry) {
    std::uint8_t base[18];
    std::memcpy(base, raw, 8);
    int length = 8;
    if (HoldsNameTail(raw + 12)) {
        std::memcpy(base + 8, raw + 12, 10);
        length = 18;
    }
    while (length > 0 && (base[length - 1] == ' ' || base[length - 1] == 0)) --length;
    if (length > 0 && base[0] == kStoredE5) base[0] = kDeleted;
    int extension = 3;
    while (extension > 0 && (raw[8 + extension - 1] == ' ' || raw[8 + extension - 1] == 0)) --extension;
    int n = 0;
    for (int i = 0; i < length; ++i) entry.name[n++] = NameByte(base[i]);
    if (extension > 0) {
        entry.name[n++] = '.';
        for (int i = 0; i < extension; ++i) entry.name[n++] = NameByte(raw[8 + i]);
    }
    // A damaged entry of spaces alone still gets a name of one byte.
    if (n == 0) entry.name[n++] = '_';
    entry.name[n] = '\0';
    entry.nameLength = n;
}

FolderCursor::FolderCursor(const Volume& volume) : volume_(&volume), root_(true) {}

FolderCursor::FolderCursor(const Volume& volume, const DiskEntry& folder, ClusterSet& passed)
    : volume_(&volume), root_(false), cluster_(folder.firstCluster), passed_(&passed) {}

FolderStep FolderCursor::Advance(DiskDamage& damage) {
    const std::uint32_t next = volume_->Next(cluster_);
    if (next == kEndOfChain) return FolderStep::End;
    damage = ClaimCluster(*volume_, next, *passed_);
    if (damage != DiskDamage::None) return FolderStep::Damaged;
    cluster_ = next;
    index_ = 0;
    return FolderStep::Entry;
}

FolderStep FolderCursor::Next(DiskEntry& entry, DiskDamage& damage) {
    damage = DiskDamage::None;
    const std::uint32_t perCluster = volume_->ClusterBytes() / 32u;
    while (!done_) {
        FolderStep step = FolderStep::Entry;
        if (root_ && index_ >= volume_->layout.rootEntries) {
            step = FolderStep::End;
        } else if (!root_ && !started_) {
            started_ = true;
            damage = ClaimCluster(*volume_, cluster_, *passed_);
            // A folder's first cluster 0 names the root, which no chain reaches.
            if (damage == DiskDamage::FreeClusterInChain) damage = DiskDamage::ClusterOutsideDisk;
            if (damage != DiskDamage::None) step = FolderStep::Damaged;
        } else if (!root_ && index_ == perCluster) {
            step = Advance(damage);
        }
        if (step != FolderStep::Entry) {
            done_ = true;
            return step;
        }
        const std::uint64_t at =
            (root_ ? volume_->RootOffset() : volume_->ClusterOffset(cluster_)) + std::uint64_t{index_} * 32u;
        std::uint8_t raw[32];
        const DiskRead read = volume_->Image().Read(at, raw, sizeof raw);
        ++index_;
        if (read != DiskRead::Held) {
            damage = ReadDamage(read);
            done_ = true;
            return FolderStep::Damaged;
        }
        if (raw[0] == 0) break;
        if (raw[0] == kDeleted || (raw[11] & kVolumeLabel) != 0 || IsDotEntry(raw)) continue;
        DecodeEntryName(raw, entry);
        entry.attributes = raw[11];
        entry.time = Le16(raw + 22);
        entry.date = Le16(raw + 24);
        entry.firstCluster = Le16(raw + 26);
        entry.size = static_cast<std::uint32_t>(raw[28] | raw[29] << 8 | raw[30] << 16) |
                     static_cast<std::uint32_t>(raw[31]) << 24;
        return FolderStep::Entry;
    }
    done_ = true;
    return FolderStep::End;
}
