#include "row_tap.h"

bool RowTap::Open(int& error) {
    pending_ = nullptr;
    lastEmpty_ = false;
    return inner_.Open(error);
}

std::size_t RowTap::ReadAt(std::uint64_t offset, std::uint8_t* into, std::size_t count) {
    PassOnFinishedRow();
    const std::size_t got = inner_.ReadAt(offset, into, count);
    pending_ = into;
    pendingEmpty_ = got == 0;
    return got;
}

void RowTap::Close() {
    PassOnFinishedRow();
    inner_.Close();
}

void RowTap::PassOnFinishedRow() {
    if (pending_ == nullptr) return;
    // Reads of 4, 0 and 0 bytes give false, false, true: the first empty row may differ from its
    // predecessor.
    consumer_.TakeRow(pending_, pendingEmpty_ && lastEmpty_);
    lastEmpty_ = pendingEmpty_;
    pending_ = nullptr;
}
