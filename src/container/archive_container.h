// An archive (LZH, ZIP, 7z, tar) as a container, over libarchive. Opening
// it reads its first header only. Its one listing pass reads every entry
// once, whole: its size is what it really holds, its problem what stopped
// it, its last 32 bytes are kept for the decode's first pass; given an
// EntryPass (PassEntries), each entry up to ContainerLimits::heldEntryBytes
// is handed over held in memory as it passes, so nothing is read again.
// Asked for later (OpenFile), a file is read again from the archive, by a
// second reader kept open so files taken in the archive's order cost one
// more pass in all; an earlier one opens the archive anew. A tar's hard
// link is read as the file stored before it under the name it gives.
// In builds without libarchive, OpenArchiveContainer finds none.
#pragma once

#include <memory>

#include "container.h"

std::unique_ptr<Container> OpenArchiveContainer(ByteSource& bytes, const ContainerLimits& limits);

// Whether `bytes` are an archive OpenArchiveContainer reads, from its first
// header alone.
bool IsArchive(ByteSource& bytes);
