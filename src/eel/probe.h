// Classifies a file by the 32-byte tail EEL files carry at their end: a
// 16-byte header (dimensions) followed by a 16-byte trailer ("EEL " and type).
// The tail is found here once for every source of bytes (ReadTailOf) and
// handed back as a value: nothing is kept between calls. (The plug-in's
// module-wide records of the last probe are its own: plugin/probe_records.h.)
#pragma once

#include <cstdint>

#include "byte_source.h"

enum ProbeResult : int {
    ProbeUnreadable = 0,  // the file cannot be opened
    ProbeImage = 1,       // "EEL " and ".ECG"
    ProbePalette = 2,     // "EEL " and ".EPL"
    ProbeOther = 3,       // no "EEL " tail, another type, or shorter than a tail
};

// Multi-byte fields are big-endian in the file; after a reading fills this
// record, width and height hold numbers in the machine's own byte order.
struct EelHeader {
    std::uint8_t leading[2];
    std::uint8_t headerWord[2];  // not interpreted
    std::uint16_t width;         // pixels (picture) or entries (palette) per row
    std::uint16_t height;        // rows
    std::uint8_t trailing[8];
};

struct EelTrailer {
    char signature[4];  // "EEL "
    char fileType[4];   // ".ECG" or ".EPL"
    std::uint8_t trailerWord[2];  // not interpreted
    std::uint8_t trailing[6];
};

static_assert(sizeof(EelHeader) == 16, "EEL header is 16 bytes on disk");
static_assert(sizeof(EelTrailer) == 16, "EEL trailer is 16 bytes on disk");

constexpr long kEelTailSize = 32;

// What one file's tail says.
struct TailReading {
    ProbeResult kind = ProbeUnreadable;
    int openError = 0;      // ProbeUnreadable: the system's reason (errno)
    bool complete = false;  // the whole tail was read; else kind is ProbeOther
    EelHeader header{};     // ProbeImage and ProbePalette: the dimensions
    EelTrailer trailer{};   // whenever complete
};

// The reading of a tail already in memory (the last 32 bytes of a file).
TailReading ClassifyTail(const std::uint8_t (&tail)[kEelTailSize]);

// The last 32 bytes of `source`, read in one go, so a source shorter than
// the tail (or one that cannot say its size or deliver them) yields
// ProbeOther rather than bytes from before its start.
TailReading ReadTailOf(ByteSource& source);

// Opens `name` under the build's rules, reads its tail and closes it.
TailReading ReadEelTail(const char* name);
