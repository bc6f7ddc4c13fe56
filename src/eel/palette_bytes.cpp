#include "palette_bytes.h"

#include <cstring>

bool PaletteByteCount(const TailReading& tail, unsigned& byteCount) {
    if (tail.kind == ProbeOther) {  // raw dump
        byteCount = kPaletteBytes;
        return true;
    }
    if (tail.kind != ProbePalette) return false;
    // Widened so 65535 x 65535 x 2 cannot wrap before the cap.
    const std::uint64_t bytes = std::uint64_t{tail.header.width} * tail.header.height * 2u;
    // An 8 x 2 palette gives 32 bytes, or 16 colours; 16 x 16 reaches the cap of 512 exactly.
    byteCount = bytes < kPaletteBytes ? static_cast<unsigned>(bytes) : kPaletteBytes;
    return true;
}

void ExpandPaletteWords(const std::uint8_t* words, std::size_t size, ColourTable& table) {
    // Zero filled, so missing words come out black and an odd last byte becomes the high half of
    // its word.
    std::uint8_t all[kPaletteBytes] = {};
    if (size > 0) std::memcpy(all, words, size < kPaletteBytes ? size : kPaletteBytes);  // an empty file has none
    for (unsigned i = 0; i < 256; ++i) {
        const auto word = static_cast<std::uint16_t>(all[2 * i] << 8 | all[2 * i + 1]);
        table.entries[i] = ExpandColourWord(word);
    }
}

bool ReadPaletteWords(const TailReading& tail, ByteSource& words, ColourTable& table, std::size_t& bytesRead) {
    unsigned byteCount = 0;
    if (!PaletteByteCount(tail, byteCount)) return false;
    std::uint8_t read[kPaletteBytes];
    bytesRead = words.ReadAt(0, read, byteCount);
    ExpandPaletteWords(read, bytesRead, table);
    return true;
}

bool PaletteFromBytes(const std::uint8_t* bytes, std::size_t size, ColourTable& table) {
    MemoryBytes source(bytes, size);
    std::size_t bytesRead = 0;
    return ReadPaletteWords(ReadTailOf(source), source, table, bytesRead);
}
