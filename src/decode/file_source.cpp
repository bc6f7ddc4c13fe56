#include "file_source.h"

#include "platform/platform.h"

NamedFileSource::~NamedFileSource() { Close(); }

bool NamedFileSource::Open(int& error) {
    Close();
    const OpenedFile file = OpenNamedFile(name_);
    file_ = file.stream;
    error = file.error;
    bytes_ = StreamBytes(file_);
    return file_ != nullptr;
}

void NamedFileSource::Close() {
    if (file_ == nullptr) return;
    CloseNamedFile(file_);
    file_ = nullptr;
    bytes_ = StreamBytes(nullptr);
}
