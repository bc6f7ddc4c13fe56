#include "file_source.h"

#include "platform/platform.h"

NamedFileSource::~NamedFileSource() { EndRows(); }

TailReading NamedFileSource::ReadTail() { return ReadEelTail(name_); }

bool NamedFileSource::StartRows(int& error) {
    EndRows();
    const OpenedFile file = OpenNamedFile(name_);
    rows_ = file.stream;
    error = file.error;
    return rows_ != nullptr;
}

// One read per row, whatever an earlier one delivered: a short file leaves
// every later row to the caller's zero fill.
std::size_t NamedFileSource::ReadRow(std::uint8_t* into, std::size_t count) {
    return std::fread(into, 1, count, rows_);
}

void NamedFileSource::EndRows() {
    if (rows_ == nullptr) return;
    CloseNamedFile(rows_);
    rows_ = nullptr;
}
