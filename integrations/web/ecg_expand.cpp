// The module's second entry point: one container dropped with the pictures
// (an archive or a disk image, src/container), expanded in one call. Its
// bytes are read through the page's import ecg_file_read; every picture
// and palette inside (by name: .ECG, .EPL, in any ASCII case) is handed to
// the page through the import ecg_container_item, its bytes copied out
// once, and so is every entry refused and the damage that stopped a
// listing. A container inside it is entered once, held in memory; one
// inside that is only named. Nothing is kept between calls.
//   ecg_expand(file, size)   returns the container's ContainerKind, or -1
//                            when the file is none
//   ecg_container_kind_text(kind)   "a disk image", ... for the page's messages
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "container/container.h"
#include "container/nested_container.h"
#include "page_file.h"
#include "platform/ascii_case.h"

#define ECG_EXPORT extern "C" __attribute__((used, visibility("default")))

// What the page is told, one call each (ecg_core.js reads them):
//   kFile        `path`'s bytes are `data`
//   kRefused     `path` is not read; `data` says why
//   kDamaged     the listing of the container being read stopped; `data` says why
//   kEnter       `path` is a container of `kind`; its items follow, named
//                within it, until kLeave
//   kLeave
//   kPassedOver  `path` is a container of `kind` inside one entered: not entered
enum ItemEvent : std::int32_t { kFile = 0, kRefused = 1, kDamaged = 2, kEnter = 3, kLeave = 4, kPassedOver = 5 };

extern "C" void ecg_container_item(std::int32_t event, std::int32_t kind, const char* path, std::uint32_t pathLength,
                                   const std::uint8_t* data, std::uint32_t length)
    __attribute__((import_module("env"), import_name("ecg_container_item")));

namespace {

void Tell(ItemEvent event, int kind, const std::string& path, const std::uint8_t* data = nullptr, std::size_t length = 0) {
    ecg_container_item(event, kind, path.data(), static_cast<std::uint32_t>(path.size()), data,
                       static_cast<std::uint32_t>(length));
}

void TellText(ItemEvent event, const std::string& path, const char* text) {
    Tell(event, -1, path, reinterpret_cast<const std::uint8_t*>(text), std::strlen(text));
}

bool EndsWith(const std::string& name, const char* ending) {
    const std::size_t n = std::strlen(ending);
    return name.size() >= n && SameIgnoringAsciiCase(name.data() + name.size() - n, ending, n);
}

// The page's pictures and palettes, by the names it tells them by.
bool IsPictureOrPalette(const std::string& path) { return EndsWith(path, ".ECG") || EndsWith(path, ".EPL"); }

// One entry's bytes, in a block of the module's memory.
struct Held {
    std::uint8_t* bytes = nullptr;
    std::size_t size = 0;
    const char* problem = nullptr;  // why they could not be had
    Held() = default;
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    ~Held() { std::free(bytes); }
};

// Reads entry `index` whole, forward, once.
void ReadEntry(Container& container, std::size_t index, Held& held) {
    const std::uint64_t size = container.Entries()[index].size;
    if (size > UINT32_MAX) {
        held.problem = "it is larger than the page can hold";
        return;
    }
    held.bytes = static_cast<std::uint8_t*>(std::malloc(size == 0 ? 1 : static_cast<std::size_t>(size)));
    if (held.bytes == nullptr) {
        held.problem = "it is larger than the page's memory holds now";
        return;
    }
    std::unique_ptr<EntrySource> source = container.OpenFile(index);
    int error = 0;
    if (source == nullptr || !source->Open(error)) {
        held.problem = "its bytes could not be read";
        return;
    }
    const auto wanted = static_cast<std::size_t>(size);
    while (held.size < wanted) {
        const std::size_t got = source->ReadAt(held.size, held.bytes + held.size, wanted - held.size);
        if (got == 0) break;
        held.size += got;
    }
    source->Close();
    if (held.size < wanted) held.problem = "it holds fewer bytes than its size says";
}

void Expand(Container& container, int depth);

// The kind of container file entry `index` is, or -1 when it is none.
int KindOfEntry(Container& container, std::size_t index) {
    std::unique_ptr<EntrySource> source = container.OpenFile(index);
    int error = 0;
    if (source == nullptr || !source->Open(error)) return -1;
    std::unique_ptr<Container> inner = OpenContainer(*source);
    const int kind = inner == nullptr ? -1 : static_cast<int>(inner->Kind());
    inner.reset();
    source->Close();
    return kind;
}

// A file that is neither a picture nor a palette may be a container:
// entered, held in memory, when the one being read was dropped itself;
// else only named.
void LookInto(Container& container, std::size_t index, const std::string& path, int depth) {
    if (depth > 0) {
        const int kind = KindOfEntry(container, index);
        if (kind >= 0) Tell(kPassedOver, kind, path);
        return;
    }
    std::unique_ptr<NestedContainer> nested;
    const NestedOpen opened = OpenNestedContainer(container, index, nested);
    if (opened == NestedOpen::TooLarge && EntryIsContainer(container, index)) {
        return TellText(kRefused, path, NestedOpenText(opened));
    }
    if (opened != NestedOpen::Opened) return;  // not a container, or not one the page can read
    const int kind = static_cast<int>(nested->Inner().Kind());
    Tell(kEnter, kind, path);
    Expand(nested->Inner(), depth + 1);
    Tell(kLeave, kind, path);
}

void Expand(Container& container, int depth) {
    const std::vector<ContainerEntry>& entries = container.Entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const ContainerEntry& entry = entries[i];
        if (entry.folder) continue;
        if (!entry.problem.empty()) {
            TellText(kRefused, entry.path, entry.problem.c_str());
        } else if (!IsPictureOrPalette(entry.path)) {
            LookInto(container, i, entry.path, depth);
        } else {
            Held held;
            ReadEntry(container, i, held);
            if (held.problem != nullptr) TellText(kRefused, entry.path, held.problem);
            else Tell(kFile, -1, entry.path, held.bytes, held.size);
        }
    }
    if (!container.Damage().empty()) TellText(kDamaged, std::string(), container.Damage().c_str());
}

}  // namespace

// Expands file `file` of the page (`size` bytes, read through
// ecg_file_read) when it is a container: returns its ContainerKind after
// telling every item, or -1 (nothing told) when it is none.
ECG_EXPORT std::int32_t ecg_expand(std::int32_t file, double size) {
    PageFile bytes(file, size);
    std::unique_ptr<Container> container = OpenContainer(bytes);
    if (container == nullptr) return -1;
    Expand(*container, 0);
    return static_cast<std::int32_t>(container->Kind());
}

ECG_EXPORT const char* ecg_container_kind_text(std::int32_t kind) {
    if (kind < 0 || kind > static_cast<std::int32_t>(ContainerKind::DiskImage)) return "";
    return ContainerKindText(static_cast<ContainerKind>(kind));
}
