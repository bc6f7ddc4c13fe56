// A disk image as a container: every disk it holds (a floppy; each image
// of a D88; each partition of a hard disk, as a folder PARTn of its own)
// mounted and its Human68k file system listed once by the disk reader,
// each file's chain checked once its disk's folders are listed so a damaged
// one carries its problem (files sharing a cluster with each other or with
// a folder named cross-linked), and a file read in place through its chain. What keeps a disk or the whole image
// from being read (another system's partition, a cut image, FAT copies
// that differ) is said in Damage(); the rest is read. The image's bytes are
// the caller's source; the listing is held here.
#pragma once

#include <memory>

#include "container.h"
#include "disk/disk_image.h"

// The container of an opened set: null when the file is no disk this
// reader knows (a raw image is known by its size, so one of a floppy's size
// whose bytes hold no file system and no boot sector is none); a container
// with its Damage() and no entries when it is plainly a disk that cannot be
// read.
std::unique_ptr<Container> OpenDiskContainer(DiskSet set);
