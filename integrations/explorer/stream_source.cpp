/*
 * Reads a picture's tail and rows out of a COM stream by seeking and reading. SeekTo and ReadFully
 * store a failing HRESULT in failure_, which outlives the call for the owner to check afterwards.
 * StartRows must come before the ReadRow calls, since it rewinds the stream and clears the flag
 * that stops them.
 */
#include "stream_source.h"

#include <cerrno>
#include <climits>

namespace {

bool SeekTo(IStream* stream, LONGLONG offset, DWORD origin, ULONGLONG* position, HRESULT& failure) {
    LARGE_INTEGER move;
    move.QuadPart = offset;
    ULARGE_INTEGER now;
    const HRESULT hr = stream->Seek(move, origin, &now);
    if (FAILED(hr)) {
        failure = hr;
        return false;
    }
    if (position != nullptr) *position = now.QuadPart;
    return true;
}

}  // namespace

bool StreamSource::ReadFully(std::uint8_t* into, ULONG count, ULONG& got) {
    got = 0;
    while (got < count) {
        ULONG now = 0;
        const HRESULT hr = stream_->Read(into + got, count - got, &now);
        if (FAILED(hr)) {
            failure_ = hr;
            return false;
        }
        // Without this cut, got could pass count, and count - got would wrap to a huge number.
        if (now > count - got) now = count - got;  // a stream that claims more than asked
        got += now;
        // A short read with S_OK is not the end: 20 of 32 bytes leads to another request for 12.
        if (now == 0 || hr == S_FALSE) break;
    }
    return true;
}

TailReading StreamSource::ReadTail() {
    TailReading reading;
    ULONGLONG size = 0;
    if (stream_ == nullptr || !SeekTo(stream_, 0, STREAM_SEEK_END, &size, failure_)) {
        reading.openError = EIO;
        return reading;
    }
    reading.kind = ProbeOther;
    if (size < static_cast<ULONGLONG>(kEelTailSize)) return reading;
    std::uint8_t tail[kEelTailSize];
    ULONG got = 0;
    if (!SeekTo(stream_, -kEelTailSize, STREAM_SEEK_END, nullptr, failure_) || !ReadFully(tail, sizeof tail, got)) {
        reading.kind = ProbeUnreadable;
        reading.openError = EIO;
        return reading;
    }
    // Fewer bytes than the size promised reads as ProbeOther.
    return got == sizeof tail ? ClassifyTail(tail) : reading;
}

bool StreamSource::StartRows(int& error) {
    dry_ = false;
    if (stream_ != nullptr && SeekTo(stream_, 0, STREAM_SEEK_SET, nullptr, failure_)) return true;
    error = EIO;
    return false;
}

// Rows are at most 65535 bytes, so a count always fits a ULONG.
std::size_t StreamSource::ReadRow(std::uint8_t* into, std::size_t count) {
    if (dry_ || count > ULONG_MAX) return 0;
    ULONG got = 0;
    const bool ok = ReadFully(into, static_cast<ULONG>(count), got);
    // The row that meets the end still returns the bytes it got; later ones return 0 without
    // asking the stream.
    dry_ = !ok || got < count;
    return ok ? got : 0;
}
