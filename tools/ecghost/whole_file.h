// Writes a file whole or not at all, through the tools' OutputFile: the
// bytes go into a temporary file of a short name of its own in the
// target's folder, which takes the target's name only once every byte is
// written and the file is closed; on any failure, and on an interrupt, it
// is removed, so no partial file is left under either name. An existing
// target is replaced only when `replace` is set; otherwise it stays as it
// is, also when it appeared while the temporary was written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "output_file.h"

struct FilePart {
    const void* data;
    std::uint32_t length;
};

// Failed: errno says why.
CommitResult WriteWholeFile(const std::string& target, const std::vector<FilePart>& parts, bool replace);
