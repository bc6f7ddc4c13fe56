// Any bytes as a file handed to the probe: it classifies the file as its
// tail says, takes the dimensions into the record that matches, leaves the
// other records as they were and closes the file. The records are
// module-wide by design, so each run compares them with their state just
// before it. The file is served from memory (platform_memory).
#include <cstring>

#include "plugin/probe_records.h"
#include "eel_model.h"
#include "fuzz_check.h"
#include "memory_files.h"

namespace {

bool SameBytes(const void* a, const void* b, std::size_t size) { return std::memcmp(a, b, size) == 0; }

bool SameSize(const EelHeader& header, const model::Tail& tail) {
    return header.width == tail.width && header.height == tail.height;
}

ProbeResult Expected(model::Kind kind) {
    switch (kind) {
        case model::Kind::Image: return ProbeImage;
        case model::Kind::Palette: return ProbePalette;
        case model::Kind::Other: break;
    }
    return ProbeOther;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    memoryfiles::Put("input", data, size);
    const EelHeader imageBefore = ProbedImageHeader();
    const EelHeader paletteBefore = ProbedPaletteHeader();
    const model::Tail tail = model::ReadTail(data, size);

    const ProbeResult result = ProbeEelFile("input");
    memoryfiles::ForgetOpenedNames();  // kept only to be asked for

    FUZZ_CHECK(memoryfiles::OpenStreams() == 0);
    FUZZ_CHECK(result == Expected(tail.kind));
    if (size >= 32) FUZZ_CHECK(SameBytes(&ProbedTrailer(), data + size - 16, 16));
    if (result == ProbeImage) FUZZ_CHECK(SameSize(ProbedImageHeader(), tail));
    if (result == ProbePalette) FUZZ_CHECK(SameSize(ProbedPaletteHeader(), tail));
    if (result != ProbeImage) FUZZ_CHECK(SameBytes(&ProbedImageHeader(), &imageBefore, 16));
    if (result != ProbePalette) FUZZ_CHECK(SameBytes(&ProbedPaletteHeader(), &paletteBefore, 16));
    return 0;
}
