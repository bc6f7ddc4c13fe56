#include "probe.h"

#include <cstring>

#include "platform/ascii_case.h"
#include "platform/platform.h"
#include "stream_bytes.h"

namespace {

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

}  // namespace

TailReading ClassifyTail(const std::uint8_t (&tail)[kEelTailSize]) {
    TailReading reading;
    reading.complete = true;
    std::memcpy(&reading.trailer, tail + sizeof(EelHeader), sizeof reading.trailer);
    reading.kind = KindOf(reading.trailer);
    if (reading.kind != ProbeOther) reading.header = HeaderOf(tail);
    return reading;
}

TailReading ReadTailOf(ByteSource& source) {
    std::uint8_t tail[kEelTailSize];
    if (source.ReadLast(tail, sizeof tail)) return ClassifyTail(tail);
    TailReading partial;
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
    StreamBytes bytes(file.stream);
    const TailReading reading = ReadTailOf(bytes);
    CloseNamedFile(file.stream);
    return reading;
}
