#include "stream_bytes.h"

#include <cstdint>
#include <limits>
#if !defined(_WIN32)
#include <sys/types.h>
#endif

namespace {

// The runtime's positions in 64 bits: `long` is 32 bits on Windows, and
// archives and disk images pass 2 GiB.
#if defined(_WIN32)
using Offset = __int64;
int SeekTo(std::FILE* stream, Offset offset, int whence) { return _fseeki64(stream, offset, whence); }
Offset Tell(std::FILE* stream) { return _ftelli64(stream); }
#else
using Offset = off_t;
static_assert(sizeof(Offset) >= 8, "files past 2 GiB need 64-bit offsets (_FILE_OFFSET_BITS=64)");
int SeekTo(std::FILE* stream, Offset offset, int whence) { return fseeko(stream, offset, whence); }
Offset Tell(std::FILE* stream) { return ftello(stream); }
#endif

constexpr std::uint64_t kMostOffset = static_cast<std::uint64_t>(std::numeric_limits<Offset>::max());

}  // namespace

bool StreamBytes::Size(std::uint64_t& size) {
    positionKnown_ = false;
    if (SeekTo(stream_, 0, SEEK_END) != 0) return false;
    const Offset end = Tell(stream_);
    if (end < 0) return false;
    size = static_cast<std::uint64_t>(end);
    position_ = size;
    positionKnown_ = true;
    return true;
}

std::size_t StreamBytes::ReadAt(std::uint64_t offset, std::uint8_t* into, std::size_t count) {
    if (!positionKnown_ || offset != position_) {
        positionKnown_ = offset <= kMostOffset && SeekTo(stream_, static_cast<Offset>(offset), SEEK_SET) == 0;
        if (!positionKnown_) return 0;
        position_ = offset;
    }
    const std::size_t got = std::fread(into, 1, count, stream_);
    position_ += got;
    return got;
}

bool StreamBytes::ReadLast(std::uint8_t* into, std::size_t count) {
    positionKnown_ = false;
    // A stream shorter than `count` cannot be positioned before its start.
    return std::uint64_t{count} <= kMostOffset && SeekTo(stream_, -static_cast<Offset>(count), SEEK_END) == 0 &&
           std::fread(into, 1, count, stream_) == count;
}
