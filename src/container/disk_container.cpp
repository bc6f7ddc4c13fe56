#include "disk_container.h"

#include <cerrno>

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
    explicit DiskContainer(DiskImage image) : image_(image) {}

    // Mounts and lists the disk; false when it holds no file system.
    bool List() {
        volume_ = MountVolume(image_);
        switch (volume_.status) {
        case VolumeStatus::Mounted: break;
        case VolumeStatus::NoFileSystem: return image_.kind == DiskKind::Dim ? AddDamage("no file system found") : false;
        case VolumeStatus::Truncated: return AddDamage("the image ends before its folders");
        case VolumeStatus::Unreadable: return AddDamage("the image cannot be read");
        }
        WalkDisk(volume_, *this);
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
        return std::make_unique<DiskPicture>(volume_, disk_[index]);
    }

private:
    void Found(const char* path, int pathLength, const DiskEntry& entry) override {
        const std::string raw(path, static_cast<std::size_t>(pathLength));
        ContainerEntry listed;
        listed.folder = entry.IsFolder();
        listed.size = listed.folder ? 0 : entry.size;
        const EntryPath safety = MakeEntryPath(raw, listed.path);
        if (safety != EntryPath::Safe) {
            listed.path = raw;
            listed.problem = EntryPathProblem(safety);
        } else if (!listed.folder) {
            DiskFile file(volume_, entry);
            const DiskDamage damage = file.Check();
            if (damage != DiskDamage::None) listed.problem = DiskDamageText(damage);
        }
        entries_.push_back(std::move(listed));
        disk_.push_back(entry);
    }

    void Damaged(const char* path, int pathLength, DiskDamage damage) override {
        const std::string where = pathLength == 0 ? "the root folder" : std::string(path, static_cast<std::size_t>(pathLength));
        AddDamage(where + ": " + DiskDamageText(damage));
    }

    DiskImage image_;
    Volume volume_;
    std::vector<ContainerEntry> entries_;
    std::vector<DiskEntry> disk_;  // beside entries_, what reading each needs
    std::string damage_;
};

}  // namespace

std::unique_ptr<Container> OpenDiskContainer(DiskImage image) {
    switch (image.status) {
    case DiskOpen::Opened: break;
    case DiskOpen::NotDiskImage: return nullptr;
    case DiskOpen::Unreadable: return nullptr;
    case DiskOpen::UnknownType: {
        auto unknown = std::make_unique<DiskContainer>(image);
        unknown->AddDamage("a DIM image of a media type not read");
        return unknown;
    }
    case DiskOpen::HardDisk: {
        auto hard = std::make_unique<DiskContainer>(image);
        hard->AddDamage("a hard-disk image: not read");
        return hard;
    }
    }
    auto disk = std::make_unique<DiskContainer>(image);
    if (!disk->List()) return nullptr;
    return disk;
}
