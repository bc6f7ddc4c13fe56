// A picture handed over as a COM stream (IInitializeWithStream, or a file
// opened by its wide name), as the decode reads it: the tail found by
// seeking from the end, the rows from offset 0. A stream that fails (an
// error HRESULT, not just its end) is not asked again, and Failure() says
// so, so that a picture cut short by a failing disk or network is refused
// rather than shown with black rows. The stream stays the caller's.
#pragma once

#include <objidl.h>

#include "decode/picture_source.h"

class StreamSource : public PictureSource {
public:
    explicit StreamSource(IStream* stream) : stream_(stream) {}

    TailReading ReadTail() override;
    bool StartRows(int& error) override;
    std::size_t ReadRow(std::uint8_t* into, std::size_t count) override;
    void EndRows() override {}

    // S_OK, or the first error the stream reported.
    HRESULT Failure() const { return failure_; }

private:
    // Reads until `count` bytes or the stream's end; false on an error.
    bool ReadFully(std::uint8_t* into, ULONG count, ULONG& got);

    IStream* stream_;
    HRESULT failure_ = S_OK;
    bool dry_ = false;  // the end was reached or an error seen
};
