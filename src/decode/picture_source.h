// Where a picture's bytes come from: a named file, a Qt device, a COM
// stream, memory. A source only reads bytes (eel/byte_source.h); the decode
// finds the tail and reads the rows itself, the same for every source. It
// asks for the bytes once for each of its two passes, the tail and then
// the rows: a source may open its file for each, as the plug-in does, or
// keep it open for both.
#pragma once

#include "eel/byte_source.h"

class PictureSource : public ByteSource {
public:
    // Gets the bytes ready for a pass; false with the system's reason (an
    // errno value) when they cannot be reached, at all or again.
    virtual bool Open(int& error) = 0;
    // Done with the pass: whatever Open took is given back.
    virtual void Close() = 0;

protected:
    ~PictureSource() = default;
};
