// The builds without libarchive read no archives; disk images still open.
#include "archive_container.h"

std::unique_ptr<Container> OpenArchiveContainer(ByteSource&, const ContainerLimits&) { return nullptr; }

bool IsArchive(ByteSource&) { return false; }
