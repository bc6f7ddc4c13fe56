// What the disk tests and tools read off an image through the reader: every
// path the walk lists with its entry, every damage it names, and a file's
// bytes through its checked chain.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "disk/disk_file.h"
#include "disk/disk_tree.h"

namespace disklisting {

struct Listing : DiskVisitor {
    std::map<std::string, DiskEntry> found;
    std::map<std::string, DiskDamage> damaged;
    std::vector<std::string> order;  // as the walk gave them

    void Found(const char* path, int length, const DiskEntry& entry) override {
        found[std::string(path, static_cast<std::size_t>(length))] = entry;
        order.emplace_back(path, static_cast<std::size_t>(length));
    }
    void Damaged(const char* path, int length, DiskDamage damage) override {
        damaged[std::string(path, static_cast<std::size_t>(length))] = damage;
    }
};

inline Listing Walk(const Volume& volume) {
    Listing listing;
    WalkDisk(volume, listing);
    return listing;
}

// The file's bytes, read in pieces of `piece` bytes; empty on damage.
inline std::vector<std::uint8_t> ReadFile(const Volume& volume, const DiskEntry& entry, DiskDamage& damage,
                                          std::size_t piece = 700) {
    DiskFile file(volume, entry);
    damage = file.Check();
    std::vector<std::uint8_t> bytes;
    if (damage != DiskDamage::None) return bytes;
    std::uint64_t size = 0;
    file.Size(size);
    bytes.resize(static_cast<std::size_t>(size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const std::size_t got = file.ReadAt(done, bytes.data() + done, std::min(piece, bytes.size() - done));
        if (got == 0) break;
        done += got;
    }
    bytes.resize(done);
    return bytes;
}

}  // namespace disklisting
