#include "disk_tree.h"

#include <cstring>
#include <new>

namespace {

// A folder being listed, and where its path ended in the walk's buffer.
struct Level {
    FolderCursor cursor;
    int pathLength;
};

}  // namespace

void WalkDisk(const Volume& volume, DiskVisitor& visitor, ClusterSet* folders) {
    alignas(Level) unsigned char storage[sizeof(Level) * (kMostFolderDepth + 1)];
    Level* levels = reinterpret_cast<Level*>(storage);
    char path[kMostPathBytes + 1] = {};
    ClusterSet own(folders != nullptr ? 0 : volume.LastCluster());
    ClusterSet& passed = folders != nullptr ? *folders : own;  // every folder cluster listed so far
    int depth = 0;
    new (&levels[0]) Level{FolderCursor(volume), 0};
    while (depth >= 0) {
        Level& level = levels[depth];
        DiskEntry entry;
        DiskDamage damage = DiskDamage::None;
        const FolderStep step = level.cursor.Next(entry, damage);
        if (step != FolderStep::Entry) {
            if (step == FolderStep::Damaged) visitor.Damaged(path, level.pathLength, damage);
            level.~Level();
            --depth;
            if (depth >= 0) path[levels[depth].pathLength] = '\0';
            continue;
        }
        int length = level.pathLength;
        if (length > 0) path[length++] = '/';
        std::memcpy(path + length, entry.name, static_cast<std::size_t>(entry.nameLength) + 1);
        length += entry.nameLength;
        visitor.Found(path, length, entry);
        if (entry.IsFolder()) {
            if (depth < kMostFolderDepth) {
                ++depth;
                new (&levels[depth]) Level{FolderCursor(volume, entry, passed), length};
                continue;
            }
            visitor.Damaged(path, length, DiskDamage::TooDeep);
        }
        path[level.pathLength] = '\0';
    }
}
