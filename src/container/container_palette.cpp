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
        const std::size_t length = std::strlen(name);
        std::size_t best = kNone;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            // Names of other lengths never match: most are passed over here.
            if (entries[i].path.size() != length || entries[i].folder) continue;
            if (!SameNameIgnoringAsciiCase(entries[i].path.c_str(), name)) continue;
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
    found = PaletteFound{};  // nothing found yet, every name empty
    if (pictureIndex >= container.Entries().size()) return;
    const std::string& path = container.Entries()[pictureIndex].path;
    EntryOpener opener(container);
    if (path.size() >= kPathBufferSize || !TryPaletteCandidates(path.c_str(), kEntryRules, opener, table, found))
        found.name[0] = '\0';
}

std::string FoldedKey(const std::string& name) {
    std::string key = name;
    for (char& c : key) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return key;
}

// The palettes gathered, as the candidates' opener.
class GatheredOpener : public PaletteOpener {
public:
    GatheredOpener(const GatheredPalettes& gathered, std::string* why) : gathered_(&gathered), why_(why) {}

    bool TryCandidate(ColourTable& table, PaletteFound& found) override {
        const GatheredPalettes::Gathered* match = Find(found.name);
        if (match == nullptr) return false;
        if (!match->usable) {
            // There, and damaged: the caller may say what was passed over.
            if (found.passedOverError == 0 && !match->problem.empty()) {
                found.passedOverError = EIO;
                std::memcpy(found.passedOver, match->path.c_str(), match->path.size() + 1);
                if (why_ != nullptr) *why_ = match->problem;
            }
            return false;
        }
        table = match->table;
        found.colours = match->colours;
        std::memcpy(found.name, match->path.c_str(), match->path.size() + 1);
        return true;
    }

private:
    // Exactly `name`, else the first in byte order that matches it
    // ignoring ASCII case (the key folds more: each is checked).
    const GatheredPalettes::Gathered* Find(const char* name) const {
        const std::string wanted = name;
        const auto range = gathered_->byFolded_.equal_range(FoldedKey(wanted));
        const GatheredPalettes::Gathered* best = nullptr;
        for (auto it = range.first; it != range.second; ++it) {
            const GatheredPalettes::Gathered& candidate = gathered_->palettes_[it->second];
            if (candidate.path.size() != wanted.size()) continue;
            if (!SameNameIgnoringAsciiCase(candidate.path.c_str(), name)) continue;
            if (candidate.path == wanted) return &candidate;
            if (best == nullptr || candidate.path < best->path) best = &candidate;
        }
        return best;
    }

    const GatheredPalettes* gathered_;
    std::string* why_;
};

void GatheredPalettes::Add(const std::string& path, ByteSource* bytes, const std::string& problem) {
    Gathered gathered;
    gathered.path = path;
    gathered.problem = bytes == nullptr ? (problem.empty() ? "it cannot be read" : problem) : "";
    if (bytes != nullptr) {
        const TailReading tail = ReadTailOf(*bytes);
        unsigned byteCount = 0;
        std::size_t got = 0;
        gathered.usable = PaletteByteCount(tail, byteCount) && ReadPaletteWords(tail, *bytes, gathered.table, got);
        if (gathered.usable) gathered.colours = static_cast<unsigned>((got + 1) / 2);
    }
    byFolded_.emplace(FoldedKey(path), palettes_.size());
    palettes_.push_back(std::move(gathered));
}

bool GatheredPalettes::Usable(const std::string& path) const {
    const auto range = byFolded_.equal_range(FoldedKey(path));
    for (auto it = range.first; it != range.second; ++it) {
        if (palettes_[it->second].path == path && palettes_[it->second].usable) return true;
    }
    return false;
}

void GatheredPalettes::Find(const std::string& picturePath, ColourTable& table, PaletteFound& found,
                            std::string* why) const {
    found = PaletteFound{};  // nothing found yet, every name empty
    if (why != nullptr) why->clear();
    GatheredOpener opener(*this, why);
    if (picturePath.size() >= kPathBufferSize ||
        !TryPaletteCandidates(picturePath.c_str(), kEntryRules, opener, table, found))
        found.name[0] = '\0';
}
