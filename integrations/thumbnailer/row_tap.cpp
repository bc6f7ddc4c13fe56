#include "row_tap.h"

bool RowTap::StartRows(int& error) {
    pending_ = nullptr;
    return inner_.StartRows(error);
}

std::size_t RowTap::ReadRow(std::uint8_t* into, std::size_t count) {
    PassOnFinishedRow();
    const std::size_t got = inner_.ReadRow(into, count);
    pending_ = into;
    return got;
}

void RowTap::EndRows() {
    PassOnFinishedRow();
    inner_.EndRows();
}

void RowTap::PassOnFinishedRow() {
    if (pending_ != nullptr) consumer_.TakeRow(pending_);
    pending_ = nullptr;
}
