#include "container_walk.h"

#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "container_palette.h"
#include "eel/palette_path.h"
#include "eel/probe.h"
#include "held_entry.h"
#include "nested_container.h"
#include "platform/ascii_case.h"

namespace {

bool NamedWith(const std::string& path, const char* extension) {
    return path.size() >= 4 && SameNameIgnoringAsciiCase(path.c_str() + path.size() - 4, extension);
}

// The walk's words, the same in every build.
const char kSecondEntry[] = "a second entry of this name; only the first is read";
const char kTooDeep[] = " inside a container inside another; only one level is entered";

// A picture told once its palette is known: its bytes held, or (past the
// bound, or in a container whose files are opened cheaply) read again.
struct Waiting {
    std::size_t index;
    std::uint64_t size;
    std::vector<std::uint8_t> bytes;
    bool held = false;
};

class Level : public EntryPass {
public:
    Level(Container& container, WalkVisitor& visitor, const WalkLimits& limits, unsigned depth,
          std::uint64_t& heldBytes)
        : container_(container), visitor_(visitor), limits_(limits), depth_(depth), heldBytes_(heldBytes) {}

    void Walk() {
        // Files reached cheaply: every palette first, so that each picture
        // is told as it comes.
        if (!container_.FilesCostAPass()) GatherPalettes();
        container_.PassEntries(*this);
        // The container ends: every palette that could come has come.
        for (auto& [index, waiting] : waiting_) Tell(waiting);
        waiting_.clear();
        if (!container_.Damage().empty()) visitor_.Damaged(container_.Damage(), depth_, stoppedAtRefused_);
    }

    void Entry(std::size_t index, const ContainerEntry& entry, EntrySource* bytes,
               std::vector<std::uint8_t>* held) override {
        if (entry.folder) return;
        const WalkedFile file{entry.path, index, entry.size, depth_};
        if (!entry.problem.empty()) {
            if (NamedWith(entry.path, ".EPL") && !gatheredFirst_) palettes_.Add(entry.path, nullptr, entry.problem);
            visitor_.Refused(file, entry.problem);
            stoppedAtRefused_ = entry.stoppedListing;
            return;
        }
        // The first of a name is the one its palette search and output know.
        if (!names_.insert(entry.path).second) {
            visitor_.Refused(file, kSecondEntry);
            return;
        }
        if (bytes == nullptr) return;
        int error = 0;
        if (!bytes->Open(error)) {
            visitor_.Refused(file, "it cannot be read");
            return;
        }
        const TailReading tail = ReadTailOf(*bytes);
        const bool palette = NamedWith(entry.path, ".EPL");
        if (palette) {
            if (!gatheredFirst_) palettes_.Add(entry.path, bytes);
            visitor_.Palette(file, *bytes);
            ReleaseWaitingFor(entry.path);
        }
        if (tail.kind == ProbeImage) {
            Picture(file, *bytes, held);
        } else if (tail.kind == ProbeOther) {
            MaybeContainer(file, *bytes, held, palette);
        } else if (!palette) {
            visitor_.OtherFile(file);
        }
        bytes->Close();
    }

private:
    void GatherPalettes() {
        gatheredFirst_ = true;
        const std::vector<ContainerEntry>& entries = container_.Entries();
        for (std::size_t index = 0; index < entries.size(); ++index) {
            const ContainerEntry& entry = entries[index];
            if (entry.folder || !NamedWith(entry.path, ".EPL")) continue;
            std::unique_ptr<EntrySource> bytes = entry.problem.empty() ? container_.OpenFile(index) : nullptr;
            int error = 0;
            const bool opened = bytes != nullptr && bytes->Open(error);
            palettes_.Add(entry.path, opened ? bytes.get() : nullptr, entry.problem);
            if (opened) bytes->Close();
        }
    }

    void Picture(const WalkedFile& file, EntrySource& bytes, std::vector<std::uint8_t>* held) {
        char companion[kPathBufferSize];
        const bool named = ReplaceExtension(file.path.c_str(), companion, sizeof companion, "EPL");
        if (gatheredFirst_ || (named && palettes_.Usable(companion))) {
            TellNow(file, bytes);
            return;
        }
        Waiting waiting{file.index, file.size, {}, false};
        if (held != nullptr && heldBytes_ + held->size() <= limits_.heldBytes) {
            waiting.bytes = std::move(*held);
            waiting.held = true;
            heldBytes_ += waiting.bytes.size();
        }
        waiting_.emplace(file.index, std::move(waiting));
        if (named) byCompanion_.emplace(companion, file.index);
    }

    // The pictures whose exact companion `path` has just passed.
    void ReleaseWaitingFor(const std::string& path) {
        if (!palettes_.Usable(path)) return;
        const auto range = byCompanion_.equal_range(path);
        for (auto it = range.first; it != range.second; ++it) {
            const auto waiting = waiting_.find(it->second);
            if (waiting == waiting_.end()) continue;
            Tell(waiting->second);
            waiting_.erase(waiting);
        }
        byCompanion_.erase(range.first, range.second);
    }

    void TellNow(const WalkedFile& file, EntrySource& bytes) {
        WalkedPalette palette;
        palettes_.Find(file.path, palette.table, palette.found, &palette.passedOverWhy);
        visitor_.Picture(file, bytes, palette);
    }

    void Tell(Waiting& waiting) {
        const ContainerEntry& entry = container_.Entries()[waiting.index];
        const WalkedFile file{entry.path, waiting.index, entry.size, depth_};
        if (waiting.held) {
            HeldEntrySource bytes(waiting.bytes);
            TellNow(file, bytes);
            heldBytes_ -= waiting.bytes.size();
            std::vector<std::uint8_t>().swap(waiting.bytes);
            return;
        }
        std::unique_ptr<EntrySource> bytes = container_.OpenFile(waiting.index);
        int error = 0;
        if (bytes == nullptr || !bytes->Open(error)) {
            visitor_.Refused(file, "it cannot be read");
            return;
        }
        TellNow(file, *bytes);
        bytes->Close();
    }

    // A file that is no picture: a container entered or passed over, a
    // file named .ECG that is none, or nothing to say.
    void MaybeContainer(const WalkedFile& file, EntrySource& bytes, std::vector<std::uint8_t>* held, bool palette) {
        // Told from its first bytes (or a disk's layout) before any is held.
        if (!IsContainer(bytes)) {
            if (NamedWith(file.path, ".ECG")) visitor_.NotPicture(file);
            else if (!palette) visitor_.OtherFile(file);
            return;
        }
        std::unique_ptr<NestedContainer> nested;
        const NestedOpen opened = held != nullptr && held->size() == file.size
                                      ? HoldNestedContainer(*held, nested, limits_.container)
                                      : OpenNestedContainer(container_, file.index, nested, limits_.container);
        if (opened == NestedOpen::NotContainer) {
            if (NamedWith(file.path, ".ECG")) visitor_.NotPicture(file);
            return;
        }
        if (opened != NestedOpen::Opened) {
            visitor_.Refused(file, NestedOpenText(opened));
            return;
        }
        const ContainerKind kind = nested->Inner().Kind();
        if (depth_ >= limits_.deepest) {
            visitor_.PassedOver(file, std::string(ContainerKindText(kind)) + kTooDeep);
            return;
        }
        if (!visitor_.Enter(file, kind)) return;
        Level inner(nested->Inner(), visitor_, limits_, depth_ + 1, heldBytes_);
        inner.Walk();
        visitor_.Leave(file, kind);
    }

    Container& container_;
    WalkVisitor& visitor_;
    const WalkLimits& limits_;
    unsigned depth_;
    std::uint64_t& heldBytes_;  // shared by every level of one walk
    GatheredPalettes palettes_;
    std::set<std::string> names_;
    std::map<std::size_t, Waiting> waiting_;  // by index: told in the container's order
    std::multimap<std::string, std::size_t> byCompanion_;
    bool stoppedAtRefused_ = false;
    bool gatheredFirst_ = false;
};

}  // namespace

void WalkContainer(Container& container, WalkVisitor& visitor, const WalkLimits& limits) {
    std::uint64_t heldBytes = 0;
    Level level(container, visitor, limits, 0, heldBytes);
    level.Walk();
}
