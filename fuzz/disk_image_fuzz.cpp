// Any bytes as a disk image: every disk it holds (a floppy, each D88
// image, each hard-disk partition) opened, mounted, every folder listed and
// every file read through its chain. Whatever the bytes, the walk ends,
// lists no more entries than the disk has room for, and a file whose chain
// checks out gives exactly its size in bytes, the same read forwards in
// pieces as read backwards. Then the same bytes as a container of their
// disks: every entry it lets open reads its listed size. Reads are capped
// per input so that many entries sharing one long chain cannot make a run
// slow.
#include <cstring>
#include <vector>

#include "container/disk_container.h"
#include "disk/disk_file.h"
#include "disk/disk_image.h"
#include "disk/disk_tree.h"
#include "fuzz_check.h"

namespace {

constexpr std::uint64_t kMostBytesRead = 1u << 20;

struct Checker : DiskVisitor {
    explicit Checker(const Volume& v, std::uint64_t& read) : volume(v), bytesRead(read) {}

    void Found(const char* path, int length, const DiskEntry& entry) override {
        FUZZ_CHECK(length > 0 && length <= kMostPathBytes && static_cast<int>(std::strlen(path)) == length);
        FUZZ_CHECK(entry.nameLength > 0 && entry.nameLength <= kEntryNameBytes);
        ++entries;
        if (!entry.IsFolder()) ReadWhole(entry);
    }
    void Damaged(const char*, int length, DiskDamage damage) override {
        FUZZ_CHECK(length >= 0 && length <= kMostPathBytes);
        FUZZ_CHECK(damage != DiskDamage::None);
    }

    void ReadWhole(const DiskEntry& entry) {
        DiskFile file(volume, entry);
        if (file.Check() != DiskDamage::None || bytesRead + entry.size > kMostBytesRead) return;
        std::uint64_t size = 0;
        FUZZ_CHECK(file.Size(size) && size == entry.size);
        forwards.assign(entry.size, 0);
        for (std::uint32_t at = 0; at < entry.size;) {
            const std::size_t got = file.ReadAt(at, forwards.data() + at, std::min<std::uint32_t>(entry.size - at, 777));
            FUZZ_CHECK(got > 0);
            at += static_cast<std::uint32_t>(got);
        }
        std::uint8_t piece[333];
        for (std::uint32_t end = entry.size; end > 0;) {
            const std::uint32_t start = end > sizeof piece ? end - static_cast<std::uint32_t>(sizeof piece) : 0;
            FUZZ_CHECK(file.ReadAt(start, piece, end - start) == end - start);
            FUZZ_CHECK(std::memcmp(piece, forwards.data() + start, end - start) == 0);
            end = start;
        }
        FUZZ_CHECK(file.ReadAt(entry.size, piece, 1) == 0);
        bytesRead += entry.size;
    }

    const Volume& volume;
    std::uint64_t entries = 0;
    std::uint64_t& bytesRead;
    std::vector<std::uint8_t> forwards;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MemoryBytes bytes(data, size);
    const DiskSet set = OpenDisks(bytes);
    std::uint64_t bytesRead = 0;
    for (const DiskPart& part : set.disks) {
        FUZZ_CHECK(part.image.status == DiskOpen::Opened);
        if (!part.problem.empty()) continue;
        const Volume volume = MountVolume(part.image);
        if (volume.status != VolumeStatus::Mounted) continue;
        Checker checker(volume, bytesRead);
        WalkDisk(volume, checker);
        // The root's entries and every cluster's, each listed at most once.
        const std::uint64_t room =
            volume.layout.rootEntries + std::uint64_t{volume.LastCluster()} * volume.ClusterBytes() / 32u;
        FUZZ_CHECK(checker.entries <= room);
    }
    std::unique_ptr<Container> container = OpenDiskContainer(OpenDisks(bytes));
    if (!container) return 0;
    std::vector<std::uint8_t> piece(4096);
    for (std::size_t i = 0; i < container->Entries().size(); ++i) {
        const ContainerEntry& entry = container->Entries()[i];
        FUZZ_CHECK(!entry.path.empty());
        std::unique_ptr<EntrySource> source = container->OpenFile(i);
        FUZZ_CHECK((source != nullptr) == (!entry.folder && entry.problem.empty()));
        int error = 0;
        if (!source || bytesRead + entry.size > kMostBytesRead || !source->Open(error)) continue;
        std::uint64_t held = 0;
        FUZZ_CHECK(source->Size(held) && held == entry.size);
        for (std::uint64_t at = 0; at < held;) {
            const std::size_t got = source->ReadAt(at, piece.data(), piece.size());
            FUZZ_CHECK(got > 0);
            at += got;
        }
        bytesRead += held;
        source->Close();
    }
    return 0;
}
