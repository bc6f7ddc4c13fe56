// The entries of one folder: the root's fixed run of entries or a
// subfolder's cluster chain, walked a 32-byte entry at a time. Names come
// out as the disk's raw bytes (Shift-JIS): the first 8 and the next 10
// bytes, trailing spaces and NULs cut, then '.' and the extension; a first
// byte 0x05 is 0xE5; a NUL or '/' inside (damage) is '_', and so is a
// name of spaces alone. Deleted entries, volume labels (and long-name entries,
// which carry the label bit), `.` and `..` are skipped.
#pragma once

#include <cstdint>

#include "cluster_set.h"
#include "disk_damage.h"
#include "volume.h"

constexpr int kEntryNameBytes = 18 + 1 + 3;

struct DiskEntry {
    char name[kEntryNameBytes + 1] = {};  // NUL-terminated; may hold any byte but NUL
    int nameLength = 0;
    std::uint8_t attributes = 0;
    std::uint16_t time = 0;  // hour<<11 | minute<<5 | second/2
    std::uint16_t date = 0;  // (year-1980)<<9 | month<<5 | day
    std::uint16_t firstCluster = 0;
    std::uint32_t size = 0;

    bool IsFolder() const { return (attributes & 0x10) != 0; }
};

enum class FolderStep { Entry, End, Damaged };

class FolderCursor {
public:
    // The root folder, or the folder `entry` names (a folder entry).
    explicit FolderCursor(const Volume& volume);
    FolderCursor(const Volume& volume, const DiskEntry& folder, ClusterSet& passed);

    // The next listed entry into `entry`; Damaged with `damage` set when
    // the folder's chain is broken (the entries before were good).
    FolderStep Next(DiskEntry& entry, DiskDamage& damage);

private:
    FolderStep Advance(DiskDamage& damage);

    const Volume* volume_;
    bool root_;
    std::uint32_t cluster_ = 0;
    std::uint32_t index_ = 0;  // the entry's number in the root or in the cluster
    bool started_ = false;
    bool done_ = false;
    ClusterSet* passed_ = nullptr;  // subfolders only
};

// Decodes a 32-byte folder entry's name into `entry`.
void DecodeEntryName(const std::uint8_t (&raw)[32], DiskEntry& entry);
