// An archive (LZH, ZIP, 7z, tar) as a container, over libarchive. The
// listing reads every entry once, whole: its size is what it really holds,
// its problem what stopped it, and its last 32 bytes are kept for the
// decode's first pass. A file is read again from the archive's start when
// asked for, by one reader kept open so files taken in the archive's order
// cost one more pass in all; an earlier one opens the archive anew.
// In builds without libarchive, OpenArchiveContainer finds none.
#pragma once

#include <memory>

#include "container.h"

std::unique_ptr<Container> OpenArchiveContainer(ByteSource& bytes, const ContainerLimits& limits);

// Whether `bytes` are an archive OpenArchiveContainer reads, from its first
// header alone.
bool IsArchive(ByteSource& bytes);
