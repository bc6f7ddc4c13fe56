// Any bytes as a container, walked as the converter and the page walk it:
// whatever they hold, every event names a path, a picture's bytes are
// exactly its size with its tail where the tail reading found it, its
// palette names an entry or none, Enter and Leave pair up at depth 1, and
// damage is told once per container, after its entries. The holding bound
// is set low, so that pictures waiting for a palette are read again too.
// Inputs and entries are capped as for the archive entry target (the same
// seeds), to keep runs short.
#include <cstring>
#include <string>
#include <vector>

#include "container/container.h"
#include "container/container_walk.h"
#include "eel/probe.h"
#include "fuzz_check.h"

namespace {

constexpr std::size_t kMostInputBytes = 2 * 1024 + 256;
constexpr std::uint64_t kMostEntryBytes = 16 * 1024;

class Checker : public WalkVisitor {
public:
    void Picture(const WalkedFile& file, PictureSource& bytes, const WalkedPalette& palette) override {
        Named(file);
        std::uint64_t size = 0;
        FUZZ_CHECK(bytes.Size(size) && size == file.size);
        std::vector<std::uint8_t> all(static_cast<std::size_t>(size));
        FUZZ_CHECK(bytes.ReadAt(0, all.data(), all.size()) == all.size());
        MemoryBytes copy(all.data(), all.size());
        FUZZ_CHECK(ReadTailOf(copy).kind == ProbeImage);
        std::uint8_t past = 0;
        FUZZ_CHECK(bytes.ReadAt(size, &past, 1) == 0);
        FUZZ_CHECK((palette.found.origin == PaletteOrigin::None) == (palette.found.name[0] == '\0'));
        FUZZ_CHECK(palette.found.passedOverError == 0 || !palette.passedOverWhy.empty());
    }
    void Palette(const WalkedFile& file, PictureSource&) override { Named(file); }
    void NotPicture(const WalkedFile& file) override { Named(file); }
    void OtherFile(const WalkedFile& file) override { Named(file); }
    void Refused(const WalkedFile& file, const std::string& reason) override {
        Named(file);
        FUZZ_CHECK(!reason.empty());
    }
    void Damaged(const std::string& reason, unsigned depth, bool) override {
        FUZZ_CHECK(!reason.empty() && depth == depth_);
        FUZZ_CHECK(!damaged_[depth]);
        damaged_[depth] = true;
    }
    bool Enter(const WalkedFile& file, ContainerKind) override {
        Named(file);
        FUZZ_CHECK(depth_ == 0);
        depth_ = 1;
        damaged_[1] = false;
        return true;
    }
    void Leave(const WalkedFile&, ContainerKind) override {
        FUZZ_CHECK(depth_ == 1);
        depth_ = 0;
    }
    void PassedOver(const WalkedFile& file, const std::string& reason) override {
        Named(file);
        FUZZ_CHECK(!reason.empty() && depth_ == 1);
    }

    unsigned depth_ = 0;

private:
    // Every event comes at the depth walked, before its container's damage.
    void Named(const WalkedFile& file) {
        FUZZ_CHECK(!file.path.empty() && file.depth == depth_ && !damaged_[depth_]);
    }

    bool damaged_[2] = {false, false};
};

}  // namespace

extern "C" const char* __asan_default_options() { return "malloc_context_size=1:quarantine_size_mb=8"; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("TZ", "UTC0", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kMostInputBytes) return 0;
    MemoryBytes bytes(data, size);
    WalkLimits limits;
    limits.container.entryBytes = kMostEntryBytes;
    limits.heldBytes = 600;
    std::unique_ptr<Container> container = OpenContainer(bytes, limits.container);
    if (!container) return 0;
    Checker checker;
    WalkContainer(*container, checker, limits);
    FUZZ_CHECK(checker.depth_ == 0);
    return 0;
}
