// A floppy image as a container: the Human68k file system listed once by
// the disk reader, each file's chain checked as it is listed so a damaged
// one carries its problem, and a file read in place through its chain.
// The image's bytes are the caller's source; the listing is held here.
#pragma once

#include <memory>

#include "container.h"
#include "disk/disk_image.h"

// The container of an opened image: null when the image holds no file
// system this reader knows (a raw image is known by its size alone, so
// then it was none); a container with its Damage() and no entries when it
// is plainly a disk that cannot be read (a cut one, a hard disk).
std::unique_ptr<Container> OpenDiskContainer(DiskImage image);
