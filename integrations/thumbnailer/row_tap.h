// A picture source that hands each row, once the decode has finished it,
// to a consumer, so that a picture is thumbnailed without ever being held
// whole. The decode is given a layout whose rows all share one buffer (a
// step of 0): it reads a row into the buffer, completes what the file did
// not deliver, and only then asks for the next row or ends. So the buffer
// holds a finished row whenever ReadAt or Close is called again; the
// tap passes it on at those moments, and the decode's rules for short
// files stay the decode's alone. It only counts on the decode completing
// alike every row that got no byte at all, so that such a row after
// another is said to be the same again: a tail that claims 65535 x 65535
// costs a pass over the rows, not 4 G pixels of work.
#pragma once

#include <cstddef>
#include <cstdint>

#include "decode/picture_source.h"

class RowConsumer {
public:
    // `sameAsLast`: the row's bytes are those of the row before.
    virtual void TakeRow(const std::uint8_t* indices, bool sameAsLast) = 0;

protected:
    ~RowConsumer() = default;
};

class RowTap : public PictureSource {
public:
    RowTap(PictureSource& inner, RowConsumer& consumer) : inner_(inner), consumer_(consumer) {}

    bool Open(int& error) override;
    void Close() override;
    bool Size(std::uint64_t& size) override { return inner_.Size(size); }
    std::size_t ReadAt(std::uint64_t offset, std::uint8_t* into, std::size_t count) override;

private:
    void PassOnFinishedRow();

    PictureSource& inner_;
    RowConsumer& consumer_;
    const std::uint8_t* pending_ = nullptr;  // the row read last, not yet passed on
    bool pendingEmpty_ = false;   // it got no byte from the source
    bool lastEmpty_ = false;      // so did the row passed on before it
};
