#include "probe.h"

#include <cstdio>
#include <cstring>

#include "ascii_compare.h"

namespace {

// Zero when the library loads; never cleared, only overwritten by probes.
EelTrailer g_trailer;
EelHeader g_imageHeader;
EelHeader g_paletteHeader;

std::uint16_t BigEndian16(const std::uint8_t* at) {
    return static_cast<std::uint16_t>(at[0] << 8 | at[1]);
}

void StoreHeader(const std::uint8_t* header, EelHeader& record) {
    std::memcpy(&record, header, sizeof record);
    record.width = BigEndian16(header + 4);
    record.height = BigEndian16(header + 6);
}

// Reads the whole tail in one go, so a file shorter than the tail yields
// nothing rather than bytes from before its start or from an earlier probe.
bool ReadTail(std::FILE* file, std::uint8_t (&tail)[kEelTailSize]) {
    return std::fseek(file, -kEelTailSize, SEEK_END) == 0 &&
           std::fread(tail, 1, sizeof tail, file) == sizeof tail;
}

ProbeResult Classify(const std::uint8_t (&tail)[kEelTailSize]) {
    std::memcpy(&g_trailer, tail + sizeof(EelHeader), sizeof g_trailer);
    if (!SameIgnoringCase(g_trailer.signature, "EEL ", 4)) return ProbeOther;
    if (SameIgnoringCase(g_trailer.fileType, ".ECG", 4)) {
        StoreHeader(tail, g_imageHeader);
        return ProbeImage;
    }
    if (SameIgnoringCase(g_trailer.fileType, ".EPL", 4)) {
        StoreHeader(tail, g_paletteHeader);
        return ProbePalette;
    }
    return ProbeOther;
}

}  // namespace

ProbeResult ProbeEelFile(const char* path) {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return ProbeUnreadable;
    std::uint8_t tail[kEelTailSize];
    const bool complete = ReadTail(file, tail);
    std::fclose(file);
    return complete ? Classify(tail) : ProbeOther;
}

const EelTrailer& ProbedTrailer() { return g_trailer; }
const EelHeader& ProbedImageHeader() { return g_imageHeader; }
const EelHeader& ProbedPaletteHeader() { return g_paletteHeader; }
