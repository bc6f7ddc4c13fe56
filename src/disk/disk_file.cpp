#include "disk_file.h"

namespace {

DiskDamage HeldDamage(const Volume& volume, std::uint32_t n) {
    return volume.Image().Holds(volume.ClusterOffset(n), volume.ClusterBytes()) == DiskRead::Held
               ? DiskDamage::None
               : DiskDamage::NotInImage;
}

}  // namespace

DiskDamage DiskFile::Check() {
    std::uint32_t other = 0;
    return Walk(nullptr, 0, other);
}

DiskDamage DiskFile::Check(ClusterOwners& owners, std::uint32_t self, std::uint32_t& other) {
    return Walk(&owners, self, other);
}

DiskDamage DiskFile::Walk(ClusterOwners* owners, std::uint32_t self, std::uint32_t& other) {
    checked_ = false;
    // An empty file reads nothing, whatever cluster it names.
    if (size_ == 0) {
        checked_ = true;
        return DiskDamage::None;
    }
    const std::uint64_t needed = (std::uint64_t{size_} + volume_->ClusterBytes() - 1) / volume_->ClusterBytes();
    // The owners tell a loop as well (a cluster this file holds already),
    // so a listing of many files needs no set of its own for each.
    ClusterSet passed(owners != nullptr ? 0 : volume_->LastCluster());
    std::uint32_t n = first_;
    for (std::uint64_t count = 1;; ++count) {
        DiskDamage damage = owners != nullptr ? CheckCluster(*volume_, n) : ClaimCluster(*volume_, n, passed);
        if (damage != DiskDamage::None) return damage;
        if (owners != nullptr) {
            other = owners->Claim(n, self);
            if (other == self) return DiskDamage::ChainLoops;
            if (other != ClusterOwners::kNobody) return DiskDamage::CrossLinked;
        }
        if (count > needed) return DiskDamage::ChainTooLong;
        damage = HeldDamage(*volume_, n);
        if (damage != DiskDamage::None) return damage;
        const std::uint32_t next = volume_->Next(n);
        if (next == kEndOfChain) {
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
