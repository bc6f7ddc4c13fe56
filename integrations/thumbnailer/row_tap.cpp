/*
 * Passes rows on one call late, before the inner source overwrites their buffer.
 */
#include "row_tap.h"

bool RowTap::StartRows(int& error) {
    pending_ = nullptr;
    lastEmpty_ = false;
    return inner_.StartRows(error);
}

std::size_t RowTap::ReadRow(std::uint8_t* into, std::size_t count) {
    PassOnFinishedRow();
    const std::size_t got = inner_.ReadRow(into, count);
    pending_ = into;
    pendingEmpty_ = got == 0;
    return got;
}

void RowTap::EndRows() {
    PassOnFinishedRow();
    inner_.EndRows();
}

void RowTap::PassOnFinishedRow() {
    if (pending_ == nullptr) return;
    // Reads of 4, 0 and 0 bytes give false, false, true: the first empty row may differ from its
    // predecessor.
    consumer_.TakeRow(pending_, pendingEmpty_ && lastEmpty_);
    lastEmpty_ = pendingEmpty_;
    pending_ = nullptr;
}
