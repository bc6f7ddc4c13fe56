#include "disk_container.h"

#include <cerrno>
#include <utility>

#include "disk/disk_file.h"
#include "disk/disk_tree.h"
#include "disk/volume.h"
#include "entry_path.h"

namespace {

// A file on the disk for the decode's passes: its chain is checked again
// on the first Open (cheap, and the one DiskFile reads only once checked).
class DiskPicture : public EntrySource {
public:
    DiskPicture(const Volume& volume, const DiskEntry& entry) : file_(volume, entry) {}

    bool Open(int& error) override {
        if (!checked_) damage_ = file_.Check();
        checked_ = true;
        error = damage_ == DiskDamage::None ? 0 : EIO;
        return error == 0;
    }
    void Close() override {}
    bool Size(std::uint64_t& size) override { return file_.Size(size); }
    std::size_t ReadAt(std::uint64_t offset, std::uint8_t* into, std::size_t count) override {
        return file_.ReadAt(offset, into, count);
    }

private:
    DiskFile file_;
    bool checked_ = false;
    DiskDamage damage_ = DiskDamage::None;
};

class DiskContainer : public Container, DiskVisitor {
public:
    explicit DiskContainer(DiskSet set) : set_(std::move(set)) {}

    // Mounts and lists every disk; false when the file is no disk after all.
    bool List() {
        if (set_.status == DiskOpen::UnknownType) return AddDamage("a DIM image of a media type not read");
        if (!set_.damage.empty()) AddDamage(set_.damage);
        // Volumes point at their images: both stay in place from here on.
        volumes_.resize(set_.disks.size());
        for (std::size_t i = 0; i < set_.disks.size(); ++i) {
            if (!ListDisk(i)) return false;
        }
        return true;
    }

    bool AddDamage(const std::string& text) {
        if (!damage_.empty()) damage_ += "; ";
        damage_ += text;
        return true;
    }

    ContainerKind Kind() const override { return ContainerKind::DiskImage; }
    const std::vector<ContainerEntry>& Entries() const override { return entries_; }
    const std::string& Damage() const override { return damage_; }

    std::unique_ptr<EntrySource> OpenFile(std::size_t index) override {
        if (index >= entries_.size() || entries_[index].folder || !entries_[index].problem.empty()) return nullptr;
        return std::make_unique<DiskPicture>(volumes_[volumeOf_[index]], disk_[index]);
    }

private:
    // One disk of the set listed under its folder; false when a lone raw
    // image turns out to hold nothing a disk would.
    bool ListDisk(std::size_t index) {
        const DiskPart& part = set_.disks[index];
        const std::string label = part.folder.empty() ? "" : part.folder + ": ";
        if (!part.problem.empty()) return AddDamage(label + part.problem);
        Volume& volume = volumes_[index];
        volume = MountVolume(part.image);
        switch (volume.status) {
        case VolumeStatus::Mounted: break;
        case VolumeStatus::NoFileSystem:
            return set_.plainlyDisk && AddDamage(label + "no Human68k file system found");
        case VolumeStatus::Truncated:
            return set_.plainlyDisk && AddDamage(label + "the image ends before its folders");
        case VolumeStatus::Unreadable: return AddDamage(label + "the image cannot be read");
        }
        if (!part.note.empty()) AddDamage(label + part.note);
        if (volume.fatCopiesDiffer) AddDamage(label + "the FAT copies differ: the first is read");
        if (volume.claimsMore) {
            AddDamage(label + (part.image.kind == DiskKind::HardDisk
                                   ? "the volume is larger than its partition: what the partition holds is read"
                                   : "the boot sector claims more sectors than the image holds: what it holds is read"));
        }
        prefix_ = part.folder;
        if (!prefix_.empty()) {
            ContainerEntry folder;
            folder.path = prefix_;
            folder.folder = true;
            Add(std::move(folder), DiskEntry{}, index);
        }
        volume_ = index;
        const std::size_t first = entries_.size();
        ClusterSet folders(volume.LastCluster());
        WalkDisk(volume, *this, &folders);
        CheckFiles(volume, first, folders);
        return true;
    }

    // Each file's chain, walked once the folders are known: a cluster
    // another file or a folder holds makes it cross-linked, and the file
    // that held it first too.
    void CheckFiles(const Volume& volume, std::size_t first, const ClusterSet& folders) {
        ClusterOwners owners(volume.LastCluster());
        for (std::uint32_t n = kFirstCluster; n <= volume.LastCluster(); ++n) {
            if (folders.Has(n)) owners.Claim(n, ClusterOwners::kFolder);
        }
        for (std::size_t i = first; i < entries_.size(); ++i) {
            ContainerEntry& listed = entries_[i];
            if (listed.folder || !listed.problem.empty()) continue;
            DiskFile file(volume, disk_[i]);
            std::uint32_t other = ClusterOwners::kNobody;
            const DiskDamage damage = file.Check(owners, static_cast<std::uint32_t>(i), other);
            if (damage == DiskDamage::None) continue;
            if (damage == DiskDamage::CrossLinked && other == ClusterOwners::kFolder) {
                listed.problem = "its clusters are a folder's too (cross-linked)";
                continue;
            }
            listed.problem = DiskDamageText(damage);
            if (damage == DiskDamage::CrossLinked && entries_[other].problem.empty()) {
                entries_[other].problem = listed.problem;
            }
        }
    }

    void Add(ContainerEntry listed, const DiskEntry& entry, std::size_t volume) {
        entries_.push_back(std::move(listed));
        disk_.push_back(entry);
        volumeOf_.push_back(volume);
    }

    std::string Where(const char* path, int pathLength) const {
        const std::string inside(path, static_cast<std::size_t>(pathLength));
        if (prefix_.empty()) return inside;
        return inside.empty() ? prefix_ : prefix_ + "/" + inside;
    }

    void Found(const char* path, int pathLength, const DiskEntry& entry) override {
        const std::string raw = Where(path, pathLength);
        ContainerEntry listed;
        listed.folder = entry.IsFolder();
        listed.size = listed.folder ? 0 : entry.size;
        const EntryPath safety = MakeEntryPath(raw, listed.path);
        if (safety != EntryPath::Safe) {
            listed.path = raw;
            listed.problem = EntryPathProblem(safety);
        }
        Add(std::move(listed), entry, volume_);
    }

    void Damaged(const char* path, int pathLength, DiskDamage damage) override {
        const std::string where = Where(path, pathLength);
        AddDamage((where.empty() ? std::string("the root folder") : where) + ": " + DiskDamageText(damage));
    }

    DiskSet set_;
    std::vector<Volume> volumes_;  // beside set_.disks
    std::vector<ContainerEntry> entries_;
    std::vector<DiskEntry> disk_;         // beside entries_, what reading each needs
    std::vector<std::size_t> volumeOf_;   // beside entries_, the disk each lies on
    std::string damage_;
    // The disk being listed.
    std::string prefix_;
    std::size_t volume_ = 0;
};

}  // namespace

std::unique_ptr<Container> OpenDiskContainer(DiskSet set) {
    if (set.status == DiskOpen::NotDiskImage || set.status == DiskOpen::Unreadable) return nullptr;
    auto disk = std::make_unique<DiskContainer>(std::move(set));
    if (!disk->List()) return nullptr;
    return disk;
}
