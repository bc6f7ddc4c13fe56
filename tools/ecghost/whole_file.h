// Writes a file whole or not at all: the bytes go into a new temporary file
// beside the target (same folder, so the same volume), which takes the
// target's name only once every byte is written and the file is closed; on
// any failure it is removed, so no partial file is left under either name.
// An existing target is replaced only when `replace` is set; otherwise it
// stays as it is, also when it appeared while the temporary was written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct FilePart {
    const void* data;
    std::uint32_t length;
};

enum class WriteResult {
    Written,
    TargetExists,  // not replaced: `replace` was not set
    Failed,        // the system's reason in `error`
};

WriteResult WriteWholeFile(const std::string& target, const std::vector<FilePart>& parts, bool replace,
                           std::wstring& error);
