#include "page_file.h"

#include <algorithm>

std::size_t PageFile::ReadAt(std::uint64_t offset, std::uint8_t* into, std::size_t count) {
    const auto at = static_cast<double>(offset);
    if (at >= size_) return 0;
    const double left = size_ - at;
    const std::size_t wanted = left < static_cast<double>(count) ? static_cast<std::size_t>(left) : count;
    std::size_t done = 0;
    while (done < wanted) {
        const auto asked = static_cast<std::uint32_t>(std::min<std::size_t>(wanted - done, 1u << 30));
        // The page's answer is not trusted past what was asked for.
        const std::uint32_t got = std::min(asked, ecg_file_read(index_, at + static_cast<double>(done), into + done, asked));
        if (got == 0) break;
        done += got;
    }
    return done;
}
