// Any bytes as a palette file (EEL palette, raw dump, short or odd file):
// LoadPalette either fills the whole table with the colours the bytes give
// or, for a file it must not use, leaves the table exactly as it was; it
// closes every file it opened. The file is served from memory
// (platform_memory).
#include "eel/palette.h"
#include "eel_model.h"
#include "fuzz_check.h"
#include "memory_files.h"

namespace {

// A table no palette file can produce: every fourth byte is non-zero.
ColourTable Sentinel() {
    ColourTable table;
    for (ColourEntry& entry : table.entries) entry = {0xA5, 0x5A, 0xC3, 0x3C};
    return table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fixture::Bytes file(data, data + size);
    memoryfiles::Put("input.EPL", data, size);
    const std::optional<ColourTable> expected = model::PaletteOf(file);

    ColourTable table = Sentinel();
    const PaletteLoad result = LoadPalette("input.EPL", table);
    memoryfiles::ForgetOpenedNames();  // kept only to be asked for

    FUZZ_CHECK(memoryfiles::OpenStreams() == 0);
    if (expected) {
        FUZZ_CHECK(result == PaletteLoaded);
        FUZZ_CHECK(model::SameTable(table, *expected));
    } else {
        FUZZ_CHECK(result == PaletteUnusable);
        FUZZ_CHECK(model::SameTable(table, Sentinel()));
    }
    return 0;
}
