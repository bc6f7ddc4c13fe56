/*
 * Turns the last 32 bytes of a file into a kind and, for pictures and palettes, the dimensions.
 * ClassifyTail judges bytes alone; ReadStreamTail and ReadEelTail feed it from a stream or a name,
 * and only ProbeEelFile copies the outcome into the module-wide records. A later probe can
 * overwrite those records, so a caller takes what it needs before probing again.
 */
#include "probe.h"

#include <cstdio>
#include <cstring>

#include "platform/ascii_case.h"
#include "platform/platform.h"

namespace {

// Zero when the library loads; never cleared, only overwritten by probes.
EelTrailer g_trailer;
EelHeader g_imageHeader;
// Kept apart from the picture's header, so probing a palette leaves the picture's dimensions in
// place.
EelHeader g_paletteHeader;

// Bytes 02 80 give 2 * 256 + 128 = 640 on a machine of either byte order.
std::uint16_t BigEndian16(const std::uint8_t* at) {
    return static_cast<std::uint16_t>(at[0] << 8 | at[1]);
}

EelHeader HeaderOf(const std::uint8_t* header) {
    EelHeader record;
    std::memcpy(&record, header, sizeof record);
    record.width = BigEndian16(header + 4);
    record.height = BigEndian16(header + 6);
    return record;
}

ProbeResult KindOf(const EelTrailer& trailer) {
    if (!SameIgnoringAsciiCase(trailer.signature, "EEL ", 4)) return ProbeOther;
    if (SameIgnoringAsciiCase(trailer.fileType, ".ECG", 4)) return ProbeImage;
    if (SameIgnoringAsciiCase(trailer.fileType, ".EPL", 4)) return ProbePalette;
    return ProbeOther;
}

// Reads the whole tail in one go, so a file shorter than the tail yields
// nothing rather than bytes from before its start or from an earlier probe.
bool ReadTail(std::FILE* file, std::uint8_t (&tail)[kEelTailSize]) {
    // Seeking to before the start of a file fails, which is how one under 32 bytes is turned away.
    return std::fseek(file, -kEelTailSize, SEEK_END) == 0 &&
           std::fread(tail, 1, sizeof tail, file) == sizeof tail;
}

}  // namespace

TailReading ClassifyTail(const std::uint8_t (&tail)[kEelTailSize]) {
    TailReading reading;
    reading.complete = true;
    std::memcpy(&reading.trailer, tail + sizeof(EelHeader), sizeof reading.trailer);
    reading.kind = KindOf(reading.trailer);
    if (reading.kind != ProbeOther) reading.header = HeaderOf(tail);
    return reading;
}

TailReading ReadStreamTail(std::FILE* stream) {
    std::uint8_t tail[kEelTailSize];
    if (ReadTail(stream, tail)) return ClassifyTail(tail);
    TailReading partial;
    // The stream did open, so the default ProbeUnreadable would be wrong here.
    partial.kind = ProbeOther;
    return partial;
}

TailReading ReadEelTail(const char* name) {
    const OpenedFile file = OpenNamedFile(name);
    if (file.stream == nullptr) {
        TailReading unreadable;
        unreadable.openError = file.error;
        return unreadable;
    }
    const TailReading reading = ReadStreamTail(file.stream);
    CloseNamedFile(file.stream);
    return reading;
}

ProbeResult ProbeEelFile(const char* path, TailReading& reading) {
    reading = ReadEelTail(path);
    // The trailer is kept even for ProbeOther; a file too short for a tail leaves the earlier one
    // standing.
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
