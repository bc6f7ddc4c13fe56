// Any bytes as a container, as the converter and the page take it: an
// archive or a disk image opened, every entry listed, every file without a
// problem read whole, a picture's palette searched for and any other file
// entered as a container if it is one. Whatever the bytes, an
// entry's path is never empty and, unless refused, already safe and no
// deeper than the bound; a file
// gives exactly its listed size, its tail the same read from the end, and
// nothing past it; a container inside is entered once. Inputs are capped
// at 2 KiB and a little more (an archive holding a tiny disk image) and
// entries at 16 KiB of expansion, so that a run stays short: setting up
// the library's readers and the allocations of a listing cost far more
// per byte than the disk reader does.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "container/container.h"
#include "container/container_palette.h"
#include "container/entry_path.h"
#include "container/nested_container.h"
#include "eel/probe.h"
#include "fuzz_check.h"

namespace {

constexpr std::size_t kMostInputBytes = 2 * 1024 + 256;
constexpr std::uint64_t kMostEntryBytes = 16 * 1024;
constexpr std::size_t kMostEntriesRead = 16;

void CheckEntry(const ContainerEntry& entry) {
    FUZZ_CHECK(!entry.path.empty());
    if (!entry.problem.empty()) return;
    // A listed path is its own safe form: nothing left to drop or refuse.
    std::string again;
    FUZZ_CHECK(MakeEntryPath(entry.path, again) == EntryPath::Safe && again == entry.path);
    // And never deeper than the bound: no folder is made past it.
    FUZZ_CHECK(static_cast<std::size_t>(std::count(entry.path.begin(), entry.path.end(), '/')) < kMostEntryParts);
}

void ReadFile(Container& container, std::size_t index, std::vector<std::uint8_t>& bytes) {
    const ContainerEntry& entry = container.Entries()[index];
    std::unique_ptr<EntrySource> source = container.OpenFile(index);
    FUZZ_CHECK(source != nullptr);
    int error = 0;
    if (!source->Open(error)) return;
    std::uint64_t size = 0;
    FUZZ_CHECK(source->Size(size) && size == entry.size);
    bytes.assign(static_cast<std::size_t>(size), 0);
    std::size_t got = 0;
    while (got < bytes.size()) {
        const std::size_t piece = source->ReadAt(got, bytes.data() + got, std::min<std::size_t>(bytes.size() - got, 4000));
        if (piece == 0) break;
        got += piece;
    }
    // Only a disk's file may fail to read once checked (it does not); an
    // archive's gives what its listing counted.
    FUZZ_CHECK(got == bytes.size());
    std::uint8_t tail[32];
    if (bytes.size() >= sizeof tail) {
        FUZZ_CHECK(source->ReadLast(tail, sizeof tail));
        FUZZ_CHECK(std::memcmp(tail, bytes.data() + bytes.size() - sizeof tail, sizeof tail) == 0);
    }
    FUZZ_CHECK(source->ReadAt(bytes.size(), tail, 1) == 0);
    source->Close();
}

bool IsPicture(const std::vector<std::uint8_t>& bytes) {
    MemoryBytes file(bytes.data(), bytes.size());
    return ReadTailOf(file).kind == ProbeImage;
}

// Every entry checked; the first few files read and given a palette.
void Walk(Container& container, int depth) {
    std::vector<std::uint8_t> bytes;
    std::size_t read = 0;
    const std::size_t count = container.Entries().size();
    for (std::size_t i = 0; i < count; ++i) {
        const ContainerEntry& entry = container.Entries()[i];
        CheckEntry(entry);
        if (entry.folder || !entry.problem.empty()) {
            FUZZ_CHECK(container.OpenFile(i) == nullptr);
            continue;
        }
        if (read++ >= kMostEntriesRead) continue;
        ReadFile(container, i, bytes);
        // As the converter goes on: a picture is given its palette, any
        // other file may be a container to enter.
        if (IsPicture(bytes)) {
            ColourTable table{};
            PaletteFound found;
            FindContainerPalette(container, i, table, found);
            FUZZ_CHECK(found.origin == PaletteOrigin::None || found.name[0] != '\0');
        } else if (depth == 0) {
            std::unique_ptr<NestedContainer> nested;
            ContainerLimits limits;
            limits.entryBytes = kMostEntryBytes;
            if (OpenNestedContainer(container, i, nested, limits) == NestedOpen::Opened) Walk(nested->Inner(), 1);
        }
    }
}

}  // namespace

// Each run makes and frees the library's readers, tens of KiB: recording
// a deep stack for each allocation and holding 256 MiB of freed blocks
// took most of a run. A freed block is still held long enough to catch a
// use after free within the run.
extern "C" const char* __asan_default_options() { return "malloc_context_size=1:quarantine_size_mb=8"; }

// The library reckons an archive's local times through the time zone,
// which the C library would look up on disk at every call: one without a
// file is named once.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("TZ", "UTC0", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kMostInputBytes) return 0;
    MemoryBytes bytes(data, size);
    ContainerLimits limits;
    limits.entryBytes = kMostEntryBytes;
    std::unique_ptr<Container> container = OpenContainer(bytes, limits);
    if (!container) return 0;
    // An archive's sizes are what was read, within the bound; a disk's are
    // its entries' own, checked against their chains when read.
    if (container->Kind() != ContainerKind::DiskImage) {
        for (const ContainerEntry& entry : container->Entries()) FUZZ_CHECK(entry.size <= limits.entryBytes);
    }
    Walk(*container, 0);
    return 0;
}
