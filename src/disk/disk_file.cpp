#include "disk_file.h"

#include "cluster_set.h"

namespace {

DiskDamage ClusterDamage(const Volume& volume, std::uint16_t n) {
    if (n == 0) return DiskDamage::FreeClusterInChain;
    if (n < kFirstCluster || n > volume.LastCluster()) return DiskDamage::ClusterOutsideDisk;
    return DiskDamage::None;
}

DiskDamage ByteDamage(const Volume& volume, std::uint64_t offset) {
    std::uint8_t probe[1];
    const DiskRead read = volume.Image().Read(offset, probe, 1);
    if (read == DiskRead::Held) return DiskDamage::None;
    return read == DiskRead::Failed ? DiskDamage::Unreadable : DiskDamage::NotInImage;
}

// Whether the image holds cluster `n`'s bytes (an absent DIM track counts).
// Tracks are whole multiples of 512 bytes and a stored track is one run of
// the file, so the last byte of each 512-byte block the cluster touches,
// and its own last byte, tell for every byte: a cluster may begin in a
// track cut off by the file's end and end in an absent track.
DiskDamage HeldDamage(const Volume& volume, std::uint16_t n) {
    const std::uint64_t start = volume.ClusterOffset(n);
    const std::uint64_t last = start + volume.ClusterBytes() - 1;
    for (std::uint64_t blockEnd = start | 511u; blockEnd < last; blockEnd += 512) {
        const DiskDamage damage = ByteDamage(volume, blockEnd);
        if (damage != DiskDamage::None) return damage;
    }
    return ByteDamage(volume, last);
}

}  // namespace

DiskDamage DiskFile::Check() {
    checked_ = false;
    // An empty file reads nothing, whatever cluster it names.
    if (size_ == 0) {
        checked_ = true;
        return DiskDamage::None;
    }
    const std::uint32_t clusterBytes = volume_->ClusterBytes();
    const std::uint32_t needed = static_cast<std::uint32_t>((std::uint64_t{size_} + clusterBytes - 1) / clusterBytes);
    ClusterSet passed;
    std::uint16_t n = first_;
    for (std::uint32_t count = 1;; ++count) {
        DiskDamage damage = ClusterDamage(*volume_, n);
        if (damage != DiskDamage::None) return damage;
        if (!passed.Mark(n)) return DiskDamage::ChainLoops;
        if (count > needed) return DiskDamage::ChainTooLong;
        damage = HeldDamage(*volume_, n);
        if (damage != DiskDamage::None) return damage;
        const std::uint16_t next = volume_->Next(n);
        if (next >= kEndOfChain) {
            if (count < needed) return DiskDamage::ChainTooShort;
            break;
        }
        n = next;
    }
    checked_ = true;
    index_ = 0;
    cluster_ = first_;
    return DiskDamage::None;
}

bool DiskFile::Size(std::uint64_t& size) {
    size = checked_ ? size_ : 0;
    return true;
}

void DiskFile::Seek(std::uint32_t index) {
    if (index < index_) {
        index_ = 0;
        cluster_ = first_;
    }
    // Check() saw this chain through to its end, so each step stays on it.
    while (index_ < index) {
        cluster_ = volume_->Next(cluster_);
        ++index_;
    }
}

std::size_t DiskFile::ReadAt(std::uint64_t offset, std::uint8_t* into, std::size_t count) {
    if (!checked_ || offset >= size_) return 0;
    if (count > size_ - offset) count = static_cast<std::size_t>(size_ - offset);
    const std::uint32_t clusterBytes = volume_->ClusterBytes();
    std::size_t done = 0;
    while (done < count) {
        const std::uint64_t at = offset + done;
        Seek(static_cast<std::uint32_t>(at / clusterBytes));
        const std::uint32_t within = static_cast<std::uint32_t>(at % clusterBytes);
        std::size_t part = clusterBytes - within;
        if (part > count - done) part = count - done;
        if (volume_->Image().Read(volume_->ClusterOffset(cluster_) + within, into + done, part) != DiskRead::Held) break;
        done += part;
    }
    return done;
}
