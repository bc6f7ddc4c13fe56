// The picture the host names, read as the plug-in reads it: its tail
// through ProbeEelFile, which keeps the module-wide records the plug-in
// promises, then its rows from the file opened once more.
#pragma once

#include "decode/file_source.h"

class ProbedFile : public NamedFileSource {
public:
    using NamedFileSource::NamedFileSource;
    TailReading ReadTail() override;
};
