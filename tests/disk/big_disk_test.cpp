// A hard-disk image past 2 GiB, as a sparse file: its partitions listed by
// reading their tables, FATs and folders, never the whole file, and a file
// near its end read at its own offsets.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "disk/disk_image.h"
#include "disk/volume.h"
#include "disk_fixture.h"
#include "disk_listing.h"

namespace {

using diskfixture::Boot;
using diskfixture::Bytes;
using diskfixture::Floppy;
using diskfixture::kRoot;
using diskfixture::Pattern;

// A file read with pread, counting the bytes asked for.
class CountedFile : public ByteSource {
public:
    explicit CountedFile(int fd) : fd_(fd) {}
    bool Size(std::uint64_t& size) override {
        const off_t end = lseek(fd_, 0, SEEK_END);
        size = static_cast<std::uint64_t>(end);
        return end >= 0;
    }
    std::size_t ReadAt(std::uint64_t offset, std::uint8_t* into, std::size_t count) override {
        read += count;
        const ssize_t got = pread(fd_, into, count, static_cast<off_t>(offset));
        return got > 0 ? static_cast<std::size_t>(got) : 0;
    }
    std::uint64_t read = 0;

private:
    int fd_;
};

bool WriteAt(int fd, std::uint64_t offset, const Bytes& bytes) {
    return pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset)) == static_cast<ssize_t>(bytes.size());
}

TEST(BigHardDiskTest, ListsAndReadsWithoutReadingTheWholeImage) {
    // 2 GiB and 8 MiB of partition after the table's 32 KiB: FAT16 of 64 KiB clusters.
    constexpr std::uint32_t kSectors = 2u * 1024u * 1024u + 8u * 1024u;
    constexpr std::uint32_t kStartKiB = 32;
    Floppy volume(Boot::Human68k, diskfixture::PartitionGeometry(kSectors, 64, 1u << 20));
    const std::uint16_t pics = volume.AddFolder(kRoot, "PICS");
    volume.SkipTo(volume.LastCluster() - 20);
    const Bytes picture = Pattern(1u << 20, 7);  // 16 clusters, the last ones of the disk
    const std::uint16_t first = volume.AddFile(pics, "LAST", "ECG", picture).cluster;
    ASSERT_GT(volume.ClusterOffset(first), std::uint64_t{1} << 31) << "the file lies below 2 GiB";
    const Bytes table = diskfixture::HardDisk(true, kStartKiB + kSectors,
                                              {diskfixture::Partition{"Human68k", kStartKiB, kSectors, {}}});

    const std::string path = testing::TempDir() + "/big_disk_test.hds";
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    const std::uint64_t start = std::uint64_t{kStartKiB} * 1024;
    ASSERT_TRUE(WriteAt(fd, 0, table));
    ASSERT_TRUE(WriteAt(fd, start, volume.bytes()));
    for (const auto& [offset, data] : volume.Spilled()) ASSERT_TRUE(WriteAt(fd, start + offset, data));
    ASSERT_EQ(ftruncate(fd, static_cast<off_t>(start + std::uint64_t{kSectors} * 1024)), 0);

    CountedFile file(fd);
    const DiskSet set = OpenDisks(file);
    ASSERT_EQ(set.disks.size(), 1u);
    EXPECT_EQ(set.disks[0].folder, "PART1");
    EXPECT_EQ(set.disks[0].problem, "");
    const Volume mounted = MountVolume(set.disks[0].image);
    ASSERT_EQ(mounted.status, VolumeStatus::Mounted);
    EXPECT_TRUE(mounted.fat16);
    const disklisting::Listing listing = disklisting::Walk(mounted);
    ASSERT_EQ(listing.found.count("PICS/LAST.ECG"), 1u);
    DiskFile last(mounted, listing.found.at("PICS/LAST.ECG"));
    ASSERT_EQ(last.Check(), DiskDamage::None);
    // The table, two FAT copies of 66 KiB, the root and one folder's cluster.
    EXPECT_LT(file.read, 300u * 1024) << "listing read more than the file system's own structures";

    DiskDamage damage;
    EXPECT_EQ(disklisting::ReadFile(mounted, listing.found.at("PICS/LAST.ECG"), damage, 65536 + 77), picture);
    close(fd);
    unlink(path.c_str());
}

}  // namespace
