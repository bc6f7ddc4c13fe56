#include "container_palette.h"

#include <cerrno>
#include <cstring>

#include "eel/palette_bytes.h"
#include "eel/palette_search.h"
#include "eel/probe.h"
#include "platform/ascii_case.h"

namespace {

// Entry paths have '/' alone between folders, a byte no Shift-JIS
// character holds: no lead byte need be stepped over to find it.
bool NoLeadBytes(unsigned char) { return false; }

const NameRules kEntryRules = {NoLeadBytes, false, '/', kPathBufferSize};

class EntryOpener : public PaletteOpener {
public:
    explicit EntryOpener(Container& container) : container_(&container) {}

    bool TryCandidate(ColourTable& table, PaletteFound& found) override {
        const std::size_t index = Find(found.name);
        if (index == kNone) return false;
        const ContainerEntry& entry = container_->Entries()[index];
        if (!entry.problem.empty()) {
            // There, and damaged: the caller may say what was passed over.
            if (found.passedOverError == 0) {
                found.passedOverError = EIO;
                std::memcpy(found.passedOver, entry.path.c_str(), entry.path.size() + 1);
            }
            return false;
        }
        if (!Load(index, table, found)) return false;
        // Only the ASCII case can differ: the length is the candidate's.
        std::memcpy(found.name, entry.path.c_str(), entry.path.size() + 1);
        return true;
    }

private:
    static constexpr std::size_t kNone = ~std::size_t{0};

    // The file entry named `name`: exactly, else ignoring ASCII case, the
    // first such path in byte order.
    std::size_t Find(const char* name) const {
        const auto& entries = container_->Entries();
        std::size_t best = kNone;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].folder || !SameNameIgnoringAsciiCase(entries[i].path.c_str(), name)) continue;
            if (entries[i].path == name) return i;
            if (best == kNone || entries[i].path < entries[best].path) best = i;
        }
        return best;
    }

    bool Load(std::size_t index, ColourTable& table, PaletteFound& found) {
        std::unique_ptr<EntrySource> source = container_->OpenFile(index);
        int error = 0;
        if (!source || !source->Open(error)) return false;
        const TailReading tail = ReadTailOf(*source);
        unsigned byteCount = 0;
        std::size_t got = 0;
        const bool used = PaletteByteCount(tail, byteCount) && ReadPaletteWords(tail, *source, table, got);
        source->Close();
        if (used) found.colours = static_cast<unsigned>((got + 1) / 2);  // an odd last byte is half a colour
        return used;
    }

    Container* container_;
};

}  // namespace

void FindContainerPalette(Container& container, std::size_t pictureIndex, ColourTable& table, PaletteFound& found) {
    found.origin = PaletteOrigin::None;
    found.besideLinkTarget = false;
    found.colours = 0;
    found.passedOverError = 0;
    found.passedOver[0] = '\0';
    found.name[0] = '\0';
    if (pictureIndex >= container.Entries().size()) return;
    const std::string& path = container.Entries()[pictureIndex].path;
    EntryOpener opener(container);
    if (path.size() >= kPathBufferSize || !TryPaletteCandidates(path.c_str(), kEntryRules, opener, table, found))
        found.name[0] = '\0';
}
