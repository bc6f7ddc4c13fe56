#include "held_file_source.h"

#include "platform/platform.h"

HeldFileSource::~HeldFileSource() {
    if (file_ != nullptr) CloseNamedFile(file_);
}

bool HeldFileSource::Open(int& error) {
    error = 0;
    if (file_ != nullptr) return true;
    const OpenedFile opened = OpenNamedFile(name_);
    file_ = opened.stream;
    error = opened.error;
    bytes_ = StreamBytes(file_);
    return file_ != nullptr;
}
