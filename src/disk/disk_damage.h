// Why a file or folder on a disk image cannot be read, named for the user:
// each is a damaged disk, found by a clamped walk, never a hang.
#pragma once

enum class DiskDamage {
    None,
    ClusterOutsideDisk,  // a chain names a cluster the disk does not have
    FreeClusterInChain,  // a chain runs into a cluster marked free
    ChainLoops,          // a chain comes back to a cluster it passed
    ChainTooLong,        // more clusters than the size needs
    ChainTooShort,       // the chain ends before the size is reached
    NotInImage,          // the data lies past the end of a short or cut image
    Unreadable,          // the source stopped giving bytes
    TooDeep,             // folders nested deeper than any real disk holds
    CrossLinked,         // a cluster of the chain is another file's too
};

// A short English phrase for `damage`, e.g. "the cluster chain loops".
const char* DiskDamageText(DiskDamage damage);
