#include "stream_source.h"

#include <cerrno>
#include <climits>
#include <limits>

#include "decode/read_until_full.h"

bool StreamSource::SeekTo(LONGLONG offset, DWORD origin) {
    positionKnown_ = false;
    if (FAILED(failure_)) return false;
    LARGE_INTEGER move;
    move.QuadPart = offset;
    ULARGE_INTEGER now;
    const HRESULT hr = stream_->Seek(move, origin, &now);
    if (FAILED(hr)) {
        failure_ = hr;
        return false;
    }
    position_ = now.QuadPart;
    positionKnown_ = true;
    return true;
}

long long StreamSource::ReadSome(std::uint8_t* into, std::size_t count) {
    if (dry_) return 0;
    constexpr ULONG kMost = std::numeric_limits<ULONG>::max();
    ULONG now = 0;
    const HRESULT hr = stream_->Read(into, count < kMost ? static_cast<ULONG>(count) : kMost, &now);
    if (FAILED(hr)) {
        failure_ = hr;
        dry_ = true;
        return -1;
    }
    if (now > count) now = static_cast<ULONG>(count);  // a stream that claims more than asked
    position_ += now;
    // S_FALSE: the stream has no more after these.
    dry_ = now == 0 || hr == S_FALSE;
    return now;
}

bool StreamSource::Open(int& error) {
    dry_ = false;
    error = 0;
    if (stream_ != nullptr) return true;
    error = EIO;
    return false;
}

bool StreamSource::Size(std::uint64_t& size) {
    if (!SeekTo(0, STREAM_SEEK_END)) return false;
    size = position_;
    return true;
}

// Once the stream ran dry or failed it is not asked again, so a picture cut
// short by a failing disk costs one error, not one for each row.
std::size_t StreamSource::ReadAt(std::uint64_t offset, std::uint8_t* into, std::size_t count) {
    if (!positionKnown_ || position_ != offset) {
        if (offset > static_cast<std::uint64_t>(LLONG_MAX) || !SeekTo(static_cast<LONGLONG>(offset), STREAM_SEEK_SET)) {
            return 0;
        }
        dry_ = false;
    }
    return ReadUntilFull(into, count, [this](std::uint8_t* to, std::size_t left) { return ReadSome(to, left); });
}
