// The module's containers: an archive or a disk image dropped with the
// pictures (src/container), opened and kept open while the page shows its
// pictures, read through the page's import ecg_file_read in the slices the
// container asks for. Opening walks it once, by the walk every host shares
// (container_walk.h), and tells the page each item through the import
// ecg_container_item: a picture with what it is (its size, its palette),
// not its bytes; a palette's bytes (small, for the page's palette menu);
// every refusal, passing over and damage in the walk's own words. A
// picture's pixels are read again from the container when the page draws
// it (ecg_container_decode), so the page holds no picture it is not
// showing. A container inside one is entered at the walk; when drawn, the
// last one read is kept, held in memory up to the walk's bound.
//   ecg_container_open(handle, size)  the handle, or -1 when the file is none
//   ecg_container_walk(handle)        its ContainerKind, after every item
//   ecg_container_decode(...)         one picture of it, as ecg_decode
//   ecg_container_close(handle)
//   ecg_container_kind_text(kind)     "a disk image", ... for the page's messages
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "container/container.h"
#include "container/container_walk.h"
#include "container/nested_container.h"
#include "decode/ecg_decode.h"
#include "page_file.h"
#include "platform/ascii_case.h"
#include "web_decode.h"

#define ECG_EXPORT extern "C" __attribute__((used, visibility("default")))

// What the page is told, one call each (ecg_core.js reads them):
//   kPicture     `path` is a picture: `facts` says what it is; `data` is
//                the path of its palette inside the container, or with
//                none the candidate passed over as unreadable, if any
//   kPalette     `path` is named as a palette; `data` is its bytes
//   kRefused     `path` is not read; `data` says why
//   kDamaged     the listing of the container being read stopped; `data` says why
//   kEnter       `path` is a container of `kind`; its items follow, named
//                within it, until kLeave
//   kLeave
//   kPassedOver  `path` is a container not entered; `data` says why
//   kNotPicture  `path` is named as a picture but its tail is none
enum ItemEvent : std::int32_t {
    kPicture = 0, kRefused = 1, kDamaged = 2, kEnter = 3, kLeave = 4, kPassedOver = 5, kPalette = 6, kNotPicture = 7
};

// A picture's facts, 32-bit fields in the module's order (ecg_core.js
// reads them by these offsets).
struct PictureFacts {
    std::int32_t outer;           // the entry of the container it lies in, or -1 at the top
    std::int32_t index;           // its entry there
    std::int32_t status;          // WebStatus
    std::uint32_t width, height;  // as the tail says
    std::int32_t origin;          // WebOrigin: companion, default.epl or none
    std::int32_t paletteColours;  // the colours its palette gives
    std::uint32_t sizeLow, sizeHigh;  // its bytes
    std::uint8_t colours[1024];   // blue, green, red, 0 for each index
};

extern "C" void ecg_container_item(std::int32_t event, std::int32_t kind, const char* path, std::uint32_t pathLength,
                                   const std::uint8_t* data, std::uint32_t length, const PictureFacts* facts)
    __attribute__((import_module("env"), import_name("ecg_container_item")));

namespace {

// A dropped container, kept open between calls; its bytes are the page's
// file -1 - handle.
struct Opened {
    explicit Opened(int handle, double size) : bytes(-1 - handle, size) {}
    PageFile bytes;
    std::unique_ptr<Container> container;
    // The container inside it read last, and its entry.
    std::size_t nestedAt = SIZE_MAX;
    std::unique_ptr<NestedContainer> nested;
};

std::vector<std::unique_ptr<Opened>> g_opened;

Opened* Find(std::int32_t handle) {
    if (handle < 0 || static_cast<std::size_t>(handle) >= g_opened.size()) return nullptr;
    return g_opened[static_cast<std::size_t>(handle)].get();
}

void Tell(ItemEvent event, int kind, const std::string& path, const std::uint8_t* data = nullptr,
          std::size_t length = 0, const PictureFacts* facts = nullptr) {
    ecg_container_item(event, kind, path.data(), static_cast<std::uint32_t>(path.size()), data,
                       static_cast<std::uint32_t>(length), facts);
}

void TellText(ItemEvent event, const std::string& path, const std::string& text) {
    Tell(event, -1, path, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// More than any palette file holds; a larger .EPL is no palette the page
// offers, and is not copied out.
constexpr std::uint64_t kMostPaletteBytes = 64 * 1024;

// The page's view of the walk: what each entry is, the pictures' pixels
// left in the container until drawn.
class PageVisitor : public WalkVisitor {
public:
    void Picture(const WalkedFile& file, PictureSource& bytes, const WalkedPalette& palette) override {
        ++levels_.back().read;
        PictureFacts facts{};
        facts.outer = file.depth == 0 ? -1 : static_cast<std::int32_t>(outer_);
        facts.index = static_cast<std::int32_t>(file.index);
        facts.sizeLow = static_cast<std::uint32_t>(file.size);
        facts.sizeHigh = static_cast<std::uint32_t>(file.size >> 32);
        const bool coloured = palette.found.origin != PaletteOrigin::None;
        const ColourTable colours = coloured ? palette.table : GreyRampTable();
        const EcgPicture picture = ReadEcgPicture(bytes, nullptr, colours);
        facts.status = picture.status == EcgStatus::Decoded ? (PixelCount(picture) == 0 ? kNoPixels : kDecoded) : kNotEcg;
        facts.width = picture.width;
        facts.height = picture.height;
        facts.origin = !coloured ? kNone
                       : palette.found.origin == PaletteOrigin::Companion ? kCompanion
                                                                         : kDefaultPalette;
        facts.paletteColours = coloured ? static_cast<std::int32_t>(palette.found.colours) : 0;
        std::memcpy(facts.colours, &colours, sizeof facts.colours);
        // Uncoloured: the candidate passed over, for the card to name.
        const char* name = coloured ? palette.found.name : palette.found.passedOver;
        Tell(kPicture, -1, file.path, reinterpret_cast<const std::uint8_t*>(name), std::strlen(name), &facts);
    }

    void Palette(const WalkedFile& file, PictureSource& bytes) override {
        ++levels_.back().read;
        if (file.size > kMostPaletteBytes) return;
        std::vector<std::uint8_t> held(static_cast<std::size_t>(file.size));
        std::size_t got = 0;
        while (got < held.size()) {
            const std::size_t n = bytes.ReadAt(got, held.data() + got, held.size() - got);
            if (n == 0) break;
            got += n;
        }
        Tell(kPalette, -1, file.path, held.data(), got);
    }

    void NotPicture(const WalkedFile& file) override {
        ++levels_.back().read;
        Tell(kNotPicture, -1, file.path);
    }

    void OtherFile(const WalkedFile&) override { ++levels_.back().read; }

    // The converter's words for each (ecgconv's container_pictures.cpp), so
    // that both name a problem alike.
    void Refused(const WalkedFile& file, const std::string& reason) override {
        const bool palette = file.path.size() >= 4 && SameNameIgnoringAsciiCase(file.path.c_str() + file.path.size() - 4, ".EPL");
        TellText(kRefused, file.path, palette ? "passed over: " + reason + " (named as a palette)" : reason);
    }

    void Damaged(const std::string& reason, unsigned, bool) override {
        const Level& level = levels_.back();
        TellText(kDamaged, std::string(), ContainerDamageText(level.kind, reason, level.read > 0));
    }

    bool Enter(const WalkedFile& file, ContainerKind kind) override {
        ++levels_.back().read;
        outer_ = file.index;
        levels_.push_back({kind, 0});
        Tell(kEnter, static_cast<int>(kind), file.path);
        return true;
    }

    void Leave(const WalkedFile& file, ContainerKind kind) override {
        levels_.pop_back();
        Tell(kLeave, static_cast<int>(kind), file.path);
    }

    void PassedOver(const WalkedFile& file, const std::string& reason) override {
        ++levels_.back().read;
        TellText(kPassedOver, file.path, "passed over: " + reason);
    }

    explicit PageVisitor(ContainerKind kind) : levels_{{kind, 0}} {}

private:
    // A container being walked: its kind, and the entries told of it so
    // far (a damage after none says so).
    struct Level {
        ContainerKind kind;
        std::size_t read;
    };
    std::vector<Level> levels_;
    std::size_t outer_ = 0;
};

// The container picture `outer`/`index` lies in: the one opened, or the
// one inside it at entry `outer`, kept until another is asked for.
Container* ContainerOf(Opened& opened, std::int32_t outer) {
    if (outer < 0) return opened.container.get();
    const auto at = static_cast<std::size_t>(outer);
    if (opened.nested == nullptr || opened.nestedAt != at) {
        opened.nested.reset();
        opened.nestedAt = SIZE_MAX;
        if (OpenNestedContainer(*opened.container, at, opened.nested) != NestedOpen::Opened) return nullptr;
        opened.nestedAt = at;
    }
    return &opened.nested->Inner();
}

}  // namespace

// Opens the page's file -1 - handle (`size` bytes, read through
// ecg_file_read) when it is a container, as `handle` (the caller's choice,
// one not in use); returns it, or -1 when the file is none.
ECG_EXPORT std::int32_t ecg_container_open(std::int32_t handle, double size) {
    if (handle < 0 || Find(handle) != nullptr) return -1;
    const auto slot = static_cast<std::size_t>(handle);
    auto opened = std::make_unique<Opened>(handle, size);
    opened->container = OpenContainer(opened->bytes);
    if (opened->container == nullptr) return -1;
    if (slot >= g_opened.size()) g_opened.resize(slot + 1);
    g_opened[slot] = std::move(opened);
    return handle;
}

// Walks the container, telling every item; returns its ContainerKind.
ECG_EXPORT std::int32_t ecg_container_walk(std::int32_t handle) {
    Opened* opened = Find(handle);
    if (opened == nullptr) return -1;
    PageVisitor visitor(opened->container->Kind());
    WalkLimits limits;
    // A picture waiting for its palette is read again after the pass, not
    // held: the page holds one picture at a time.
    limits.heldBytes = 0;
    WalkContainer(*opened->container, visitor, limits);
    return static_cast<std::int32_t>(opened->container->Kind());
}

// Decodes entry `index` of the container at entry `outer` (-1: the one
// opened) with `colours`, as ecg_decode decodes a dropped file with the
// palette it chose (`output`, `fit`, `maxPixels` the same); result->palette
// is left -1: the caller knows which palette it gave. Returns result->status.
ECG_EXPORT std::int32_t ecg_container_decode(std::int32_t handle, std::int32_t outer, std::int32_t index,
                                             const std::uint8_t* colours, std::int32_t output, std::uint32_t fit,
                                             std::uint32_t maxPixels, WebDecode* result) {
    std::memset(result, 0, sizeof *result);
    result->palette = -1;
    for (int& tried : result->tried) tried = -1;
    Opened* opened = Find(handle);
    Container* container = opened == nullptr || index < 0 ? nullptr : ContainerOf(*opened, outer);
    std::unique_ptr<EntrySource> bytes =
        container == nullptr ? nullptr : container->OpenFile(static_cast<std::size_t>(index));
    int error = 0;
    if (bytes == nullptr || !bytes->Open(error)) return result->status = kNotEcg;
    ColourTable table;
    std::memcpy(&table, colours, sizeof table);
    EcgPicture picture = ReadEcgPicture(*bytes, nullptr, table);
    const std::int32_t status = DecodeOutput(*bytes, picture, output, fit, maxPixels, *result);
    bytes->Close();
    return status;
}

ECG_EXPORT void ecg_container_close(std::int32_t handle) {
    if (Find(handle) != nullptr) g_opened[static_cast<std::size_t>(handle)].reset();
}

ECG_EXPORT const char* ecg_container_kind_text(std::int32_t kind) {
    if (kind < 0 || kind > static_cast<std::int32_t>(ContainerKind::DiskImage)) return "";
    return ContainerKindText(static_cast<ContainerKind>(kind));
}
