// Lists a whole disk image: every file and folder under the root, folders
// before their contents, each with its path of raw names joined by '/'
// (a byte no Shift-JIS character holds). A folder whose chain is broken,
// runs into clusters already listed (a loop or a cross-link), or lies
// deeper than kMostFolderDepth is reported once, after the entries it gave,
// and the walk goes on beside it. The one thing allocated is the set of
// folder clusters passed, a bit a cluster.
#pragma once

#include "folder.h"

constexpr int kMostFolderDepth = 32;  // Human68k's 64-byte paths cannot nest deeper
constexpr int kMostPathBytes = kMostFolderDepth * (kEntryNameBytes + 1) + kEntryNameBytes;

class DiskVisitor {
public:
    // A file or folder listed; `path` is NUL-terminated, `pathLength` bytes.
    virtual void Found(const char* path, int pathLength, const DiskEntry& entry) = 0;
    // A folder (empty path: the root) could not be listed whole.
    virtual void Damaged(const char* path, int pathLength, DiskDamage damage) = 0;

protected:
    ~DiskVisitor() = default;
};

// With `folders`, the clusters of every folder listed are marked there
// (it must have room for the volume's clusters).
void WalkDisk(const Volume& volume, DiskVisitor& visitor, ClusterSet* folders = nullptr);
