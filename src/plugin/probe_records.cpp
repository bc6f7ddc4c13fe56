#include "probe_records.h"

namespace {

// Zero when the library loads; never cleared, only overwritten by probes.
EelTrailer g_trailer;
EelHeader g_imageHeader;
EelHeader g_paletteHeader;

}  // namespace

ProbeResult ProbeEelFile(const char* path, TailReading& reading) {
    reading = ReadEelTail(path);
    if (reading.complete) g_trailer = reading.trailer;
    if (reading.kind == ProbeImage) g_imageHeader = reading.header;
    if (reading.kind == ProbePalette) g_paletteHeader = reading.header;
    return reading.kind;
}

ProbeResult ProbeEelFile(const char* path) {
    TailReading reading;
    return ProbeEelFile(path, reading);
}

const EelTrailer& ProbedTrailer() { return g_trailer; }
const EelHeader& ProbedImageHeader() { return g_imageHeader; }
const EelHeader& ProbedPaletteHeader() { return g_paletteHeader; }
