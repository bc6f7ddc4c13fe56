// A file on a disk image as bytes a decode can read (size, read at an
// offset), without extracting it. Check() walks the whole cluster chain
// once, each step through ClaimCluster: every cluster on the disk, no
// loop, exactly as many clusters as the size needs, every byte held by the
// image; given the listing's owners, no cluster another file holds. Only a
// file that passed reads; the volume and its image must outlive it.
#pragma once

#include <cstdint>

#include "cluster_set.h"
#include "disk_damage.h"
#include "eel/byte_source.h"
#include "folder.h"

class DiskFile : public ByteSource {
public:
    DiskFile(const Volume& volume, const DiskEntry& entry)
        : volume_(&volume), first_(entry.firstCluster), size_(entry.size) {}

    // None when the file can be read whole; else why not. With `owners`,
    // each cluster is given to `self`, and one another holds already is
    // CrossLinked with `other` set to its owner (`self` must be no owner's
    // yet: one it holds already is a loop).
    DiskDamage Check();
    DiskDamage Check(ClusterOwners& owners, std::uint32_t self, std::uint32_t& other);

    bool Size(std::uint64_t& size) override;
    std::size_t ReadAt(std::uint64_t offset, std::uint8_t* into, std::size_t count) override;

private:
    DiskDamage Walk(ClusterOwners* owners, std::uint32_t self, std::uint32_t& other);
    // Moves the reading position to the `index`th cluster of the chain.
    void Seek(std::uint32_t index);

    const Volume* volume_;
    std::uint32_t first_;
    std::uint32_t size_;
    bool checked_ = false;
    std::uint32_t index_ = 0;  // the reading position: the chain's index_th cluster is cluster_
    std::uint32_t cluster_ = 0;
};
