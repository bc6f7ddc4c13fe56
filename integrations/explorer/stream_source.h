// A picture handed over as a COM stream (IInitializeWithStream, or a file
// opened by its wide name), as the decode reads it: its size, and its bytes
// at an offset, sought only when a read does not go on from the last. A
// stream that fails (an
// error HRESULT, not just its end) is not asked again, and Failure() says
// so, so that a picture cut short by a failing disk or network is refused
// rather than shown with black rows. The stream stays the caller's.
#pragma once

#include <objidl.h>

#include "decode/picture_source.h"

class StreamSource : public PictureSource {
public:
    explicit StreamSource(IStream* stream) : stream_(stream) {}

    // A missing stream is refused with EIO.
    bool Open(int& error) override;
    void Close() override {}
    bool Size(std::uint64_t& size) override;
    std::size_t ReadAt(std::uint64_t offset, std::uint8_t* into, std::size_t count) override;

    // S_OK, or the first error the stream reported.
    HRESULT Failure() const { return failure_; }

private:
    bool SeekTo(LONGLONG offset, DWORD origin);
    // One Read: the bytes delivered, 0 at the end, -1 on an error.
    long long ReadSome(std::uint8_t* into, std::size_t count);

    IStream* stream_;
    HRESULT failure_ = S_OK;
    ULONGLONG position_ = 0;
    bool positionKnown_ = false;
    bool dry_ = false;  // the end was reached or an error seen
};
