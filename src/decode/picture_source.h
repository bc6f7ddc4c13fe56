// Where a picture's bytes come from: a named file, a Qt device, memory. The
// decode asks for the tail first, then for the rows from offset 0 in file
// order; a source may open its file once for each, as the plug-in does.
#pragma once

#include <cstddef>
#include <cstdint>

#include "eel/probe.h"

class PictureSource {
public:
    // The reading of the last 32 bytes. ProbeUnreadable (with the reason)
    // when the bytes cannot be reached at all.
    virtual TailReading ReadTail() = 0;
    // Gets ready to deliver the bytes from offset 0; false with the system's
    // reason (an errno value) when they are gone since the tail was read.
    virtual bool StartRows(int& error) = 0;
    // Delivers up to `count` of the next bytes into `into`; fewer once the
    // bytes run out. Called once per row, in order: for every row when the
    // rows are laid out in memory, until the bytes run out when they go to
    // a RowSink.
    virtual std::size_t ReadRow(std::uint8_t* into, std::size_t count) = 0;
    // Done with the rows: whatever StartRows took is given back.
    virtual void EndRows() = 0;

protected:
    ~PictureSource() = default;
};
