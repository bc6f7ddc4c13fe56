// Hard disks and D88 floppies as containers: each Human68k partition a
// folder PARTn of its own, each of several D88 images a folder DISKn, and
// what keeps a partition or a disk from being read named while the rest is
// read; files that share clusters named cross-linked; disks that are plainly
// disks but cannot be read whole named with the reason, read up to it.
#include <gtest/gtest.h>

#include "container_reading.h"
#include "disk_fixture.h"

namespace {

using containerreading::ByPath;
using containerreading::IndexOf;
using containerreading::ReadThroughSource;
using diskfixture::Boot;
using diskfixture::Bytes;
using diskfixture::Floppy;
using diskfixture::kRoot;
using diskfixture::Partition;
using diskfixture::PartitionGeometry;
using diskfixture::Pattern;

using Harm = void (*)(Floppy& volume, std::uint16_t cluster);

// A partition's volume holding PICS/CAT.ECG of `data`, harmed after (given
// the file's first cluster), and its bytes up to the last cluster used
// (the rest of the partition reads as zeros).
Bytes PartitionVolume(std::uint32_t sectors, const Bytes& data, Harm harm = nullptr) {
    Floppy volume(Boot::Human68k, PartitionGeometry(sectors));
    const std::uint16_t written = volume.AddFile(volume.AddFolder(kRoot, "PICS"), "CAT", "ECG", data).cluster;
    if (harm != nullptr) harm(volume, written);
    Bytes bytes = volume.bytes();
    bytes.resize(static_cast<std::size_t>(volume.ClusterOffset(static_cast<std::uint16_t>(written + 8))));
    return bytes;
}

struct Listed {
    std::unique_ptr<Container> container;
    std::map<std::string, const ContainerEntry*> byPath;
};

Listed Open(const Bytes& image, MemoryBytes& bytes) {
    bytes = MemoryBytes(image.data(), image.size());
    Listed listed;
    listed.container = OpenContainer(bytes);
    if (listed.container) listed.byPath = ByPath(*listed.container);
    return listed;
}

// Two partitions holding the same path, FAT12 on the small one and FAT16
// on the big one, and one of another system: each partition its own
// folder, each file its own bytes, the other system named and passed over.
TEST(HardDiskContainerTest, EachPartitionIsAFolderOfItsOwn) {
    const Bytes small = Pattern(3000, 1), big = Pattern(5000, 2);
    for (const bool scsi : {true, false}) {
        SCOPED_TRACE(scsi ? "SCSI" : "SASI");
        const std::uint32_t unit = scsi ? 1 : 4;  // a KiB in the table's units
        const Bytes image = diskfixture::HardDisk(
            scsi, 9000 * unit,
            {Partition{"Human68k", 32 * unit, 2000 * unit, PartitionVolume(2000, small)},
             Partition{"MINIX", 2032 * unit, 100 * unit, {}},
             Partition{"Human68k", 2132 * unit, 6000 * unit, PartitionVolume(6000, big)}},
            true);
        MemoryBytes bytes(nullptr, 0);
        const Listed listed = Open(image, bytes);
        ASSERT_TRUE(listed.container);
        EXPECT_EQ(listed.container->Kind(), ContainerKind::DiskImage);
        EXPECT_EQ(listed.container->Damage(), "PART2: a partition of another system (MINIX): passed over");
        std::vector<std::string> paths;
        for (const auto& [path, entry] : listed.byPath) paths.push_back(path + (entry->folder ? "/" : ""));
        EXPECT_EQ(paths, (std::vector<std::string>{"PART1/", "PART1/PICS/", "PART1/PICS/CAT.ECG", "PART3/",
                                                   "PART3/PICS/", "PART3/PICS/CAT.ECG"}));
        EXPECT_EQ(ReadThroughSource(*listed.container, IndexOf(*listed.container, "PART1/PICS/CAT.ECG")), small);
        EXPECT_EQ(ReadThroughSource(*listed.container, IndexOf(*listed.container, "PART3/PICS/CAT.ECG")), big);
    }
}

// A damaged partition is named for itself; its neighbour is read.
TEST(HardDiskContainerTest, NamesAPartitionsDamageAndReadsTheRest) {
    struct Case {
        const char* name;
        std::uint32_t secondStart, secondLength;  // KiB
        std::uint32_t volumeSectors;              // the second volume's own claim
        Harm harm;
        std::size_t cut;  // the image's bytes, 0: whole
        std::string damage;
        std::string problem;  // PART2/PICS/CAT.ECG's, when listed
    };
    const Case cases[] = {
        {"a partition that points past the image", 50000, 6000, 6000, nullptr, (2032 + 100) * 1024,
         "PART2: the partition lies past the end of the image", "-"},
        {"a volume larger than its partition", 2100, 6000, 6500, nullptr, 0,
         "PART2: the volume is larger than its partition: what the partition holds is read", ""},
        {"a FAT16 chain that loops", 2100, 6000, 6000,
         [](Floppy& v, std::uint16_t c) { v.SetFat(static_cast<std::uint16_t>(c + 4), c); },
         0, "", "the cluster chain loops"},
        {"an image cut inside the partition's file", 2100, 6000, 6000, nullptr, (2100 + 6000) * 1024 - 4096 * 1024,
         "PART2: the partition ends past the end of the image", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes first = Pattern(2000, 3), second = Pattern(5000, 4);
        const Bytes volume = PartitionVolume(c.volumeSectors, second, c.harm);
        Bytes image = diskfixture::HardDisk(true, 60000,
                                            {Partition{"Human68k", 32, 2000, PartitionVolume(2000, first)},
                                             Partition{"Human68k", c.secondStart, c.secondLength, volume}},
                                            true);
        if (c.cut != 0) image.resize(c.cut);
        MemoryBytes bytes(nullptr, 0);
        const Listed listed = Open(image, bytes);
        ASSERT_TRUE(listed.container);
        EXPECT_EQ(listed.container->Damage(), c.damage);
        EXPECT_EQ(ReadThroughSource(*listed.container, IndexOf(*listed.container, "PART1/PICS/CAT.ECG")), first);
        if (c.problem == "-") {
            EXPECT_EQ(listed.byPath.count("PART2"), 0u);
            continue;
        }
        ASSERT_EQ(listed.byPath.count("PART2/PICS/CAT.ECG"), 1u);
        EXPECT_EQ(listed.byPath.at("PART2/PICS/CAT.ECG")->problem, c.problem);
        if (c.problem.empty()) {
            EXPECT_EQ(ReadThroughSource(*listed.container, IndexOf(*listed.container, "PART2/PICS/CAT.ECG")), second);
        }
    }
}

// A D88's sectors are found by their numbers, an absent track reads as
// formatted, and several images in one file are several disks.
TEST(D88ContainerTest, ReadsSectorsByNumberAndSeveralImages) {
    Floppy one(Boot::FormatX);
    const Bytes cat = Pattern(9000, 5);  // clusters 2..10: sectors 11..19, tracks 1 and 2
    one.AddFile(kRoot, "CAT", "ECG", cat);
    // Clusters on track 20 (sectors 160..167), which the image leaves out.
    const Bytes gone = Pattern(2048, 6);
    one.SkipTo(160 - 9);
    one.AddFile(kRoot, "GONE", "ECG", gone);
    Floppy two(Boot::Human68k);
    const Bytes dog = Pattern(1500, 7);
    two.AddFile(two.AddFolder(kRoot, "PICS"), "DOG", "ECG", dog);
    const std::vector<std::uint8_t> shuffled = {3, 8, 1, 6, 2, 7, 5, 4};

    // A small image of `two`: the tracks past the fourth left out.
    std::vector<std::uint32_t> late;
    for (std::uint32_t t = 4; t < 154; ++t) late.push_back(t);
    const Bytes small = diskfixture::D88(two.bytes(), {}, late);
    Bytes many;
    for (int i = 0; i < 65; ++i) many = diskfixture::Concat(many, small);

    struct Case {
        const char* name;
        Bytes image;
        std::map<std::string, Bytes> files;
        std::string damage;
        std::string notListed;
    };
    const Case cases[] = {
        {"one image, sectors out of order, an absent track", diskfixture::D88(one.bytes(), shuffled, {20}),
         {{"CAT.ECG", cat}, {"GONE.ECG", Bytes(2048, 0xE5)}}, "", "DISK1"},
        {"two images in one file",
         diskfixture::Concat(diskfixture::D88(one.bytes(), shuffled), diskfixture::D88(two.bytes(), {}, {}, "SECOND")),
         {{"DISK1/CAT.ECG", cat}, {"DISK1/GONE.ECG", gone}, {"DISK2/PICS/DOG.ECG", dog}}, "", "DISK3"},
        {"more images than are read", many, {{"DISK1/PICS/DOG.ECG", dog}, {"DISK64/PICS/DOG.ECG", dog}},
         "more than 64 D88 images in one file: the rest are not read", "DISK65"},
        {"an image and bytes after it", diskfixture::Concat(small, Bytes(1000, 0x11)), {{"PICS/DOG.ECG", dog}},
         "bytes after the last D88 image are no image", "DISK1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryBytes bytes(nullptr, 0);
        const Listed listed = Open(c.image, bytes);
        ASSERT_TRUE(listed.container);
        EXPECT_EQ(listed.container->Damage(), c.damage);
        EXPECT_EQ(listed.byPath.count(c.notListed), 0u);
        for (const auto& [path, data] : c.files) {
            SCOPED_TRACE(path);
            ASSERT_EQ(listed.byPath.count(path), 1u);
            EXPECT_EQ(ReadThroughSource(*listed.container, IndexOf(*listed.container, path)), data);
        }
    }
}

// Files that share a cluster are each named cross-linked, however many
// share it, and so is a file whose chain runs into a folder's; a file that
// owns its clusters alone is read.
TEST(DiskContainerCrossLinkTest, NamesEveryFileSharingAClusterAndReadsTheRest) {
    Floppy disk(Boot::FormatX);
    const Bytes alone = Pattern(2500, 1);
    disk.AddFile(kRoot, "ALONE", "ECG", alone);
    const diskfixture::Written shared = disk.AddFile(kRoot, "FIRST", "ECG", Pattern(3000, 2));
    const Bytes after = Pattern(1000, 3);
    disk.AddFile(kRoot, "AFTER", "ECG", after);
    // Copies of FIRST's entry under other names: the same chain.
    std::vector<std::string> sharing = {"FIRST.ECG"};
    for (int i = 0; i < 40; ++i) {
        const std::string name = "COPY" + std::to_string(i);
        const std::size_t at = disk.AddFile(kRoot, name, "ECG", {}).entryOffset;
        std::copy_n(disk.bytes().begin() + static_cast<long>(shared.entryOffset) + 11, 21,
                    disk.bytes().begin() + static_cast<long>(at) + 11);
        sharing.push_back(name + ".ECG");
    }
    // A file whose chain is a folder's, the folder listed after it.
    const std::size_t into = disk.AddFile(kRoot, "INTO", "ECG", Pattern(100, 5)).entryOffset;
    const std::uint16_t folder = disk.AddFolder(kRoot, "SUB");
    disk.AddFile(folder, "IN", "ECG", Pattern(10, 6));
    disk.bytes()[into + 26] = static_cast<std::uint8_t>(folder);
    // One more shares only the last cluster of the chain.
    const std::size_t tail = disk.AddFile(kRoot, "TAIL", "ECG", Pattern(100, 4)).entryOffset;
    disk.bytes()[tail + 26] = static_cast<std::uint8_t>(shared.cluster + 2);
    sharing.push_back("TAIL.ECG");

    MemoryBytes bytes(nullptr, 0);
    const Listed listed = Open(disk.bytes(), bytes);
    ASSERT_TRUE(listed.container);
    for (const std::string& name : sharing) {
        SCOPED_TRACE(name);
        EXPECT_EQ(listed.byPath.at(name)->problem, "its clusters are another file's too (cross-linked)");
        EXPECT_EQ(listed.container->OpenFile(IndexOf(*listed.container, name)), nullptr);
    }
    EXPECT_EQ(listed.byPath.at("INTO.ECG")->problem, "its clusters are a folder's too (cross-linked)");
    EXPECT_EQ(listed.byPath.at("SUB/IN.ECG")->problem, "");
    EXPECT_EQ(listed.container->Damage(), "");
    EXPECT_EQ(ReadThroughSource(*listed.container, IndexOf(*listed.container, "ALONE.ECG")), alone);
    EXPECT_EQ(ReadThroughSource(*listed.container, IndexOf(*listed.container, "AFTER.ECG")), after);
}

// A file plainly meant as a disk is never dropped: what can be read is
// read, and why the rest cannot is said.
TEST(DiskContainerTest, PlainDisksThatCannotBeReadWholeAreNamed) {
    const Bytes early = Pattern(3000, 1);
    const auto make = [&](Boot boot) {
        Floppy disk(boot);
        disk.AddFile(kRoot, "EARLY", "ECG", early);
        disk.SkipTo(1220);
        disk.AddFile(kRoot, "LATE", "ECG", Pattern(3000, 2));  // its last cluster, 1222, is the disk's last sector
        return disk;
    };
    Floppy disk = make(Boot::FormatX);
    Bytes gameCut = make(Boot::None).bytes();  // a game's disk: no parameter block
    gameCut.resize(gameCut.size() - 100);
    struct Case {
        const char* name;
        Bytes image;
        std::string damage;
        std::string lateProblem;
    };
    Bytes cut = disk.bytes();
    cut.resize(cut.size() - 100);
    Bytes oddCut = disk.bytes();
    oddCut.resize(600001);
    Bytes copies = disk.bytes();
    copies[3 * 1024 + 5] ^= 0x01;  // one bit of the second copy
    Floppy wrong = disk;
    wrong.SetFat(2, 0xFFF, 0);  // in the first copy only, EARLY's chain ends at its first cluster
    const Bytes firstWrong = wrong.bytes();
    // A D88 cut inside its last sector, and one whose last tracks are gone
    // whole (their sectors missing, not formatted).
    Bytes d88Cut = diskfixture::D88(disk.bytes());
    d88Cut.resize(d88Cut.size() - 100);
    Bytes d88Short = diskfixture::D88(disk.bytes());
    d88Short.resize(d88Short.size() - 2 * 8 * (16 + 1024) - 100);
    Bytes claims = disk.bytes();
    claims[0x0B + 8] = 0xA0;  // 2464 sectors of 1024: twice the image
    claims[0x0B + 9] = 0x09;
    const Case cases[] = {
        {"an XDF missing its last 100 bytes", cut, "the image ends inside a sector (cut short)",
         "the data lies past the end of the image"},
        {"a game's disk missing its last 100 bytes", gameCut, "the image ends inside a sector (cut short)",
         "the data lies past the end of the image"},
        {"a cut that is no whole number of KiB", oddCut, "the image ends inside a sector (cut short)",
         "the data lies past the end of the image"},
        {"a D88 missing its last 100 bytes", d88Cut, "the image ends before the size its header gives (cut short)",
         "the data lies past the end of the image"},
        {"a D88 missing its last tracks", d88Short, "the image ends before the size its header gives (cut short)",
         "the data lies past the end of the image"},
        {"FAT copies that differ by a bit", copies, "the FAT copies differ: the first is read", ""},
        {"a boot sector that claims more than the file", claims,
         "the boot sector claims more sectors than the image holds: what it holds is read", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryBytes bytes(nullptr, 0);
        const Listed listed = Open(c.image, bytes);
        ASSERT_TRUE(listed.container);
        EXPECT_EQ(listed.container->Damage(), c.damage);
        // As every host words it: a cut reads what lies before it; a note
        // that says itself what is read is not followed by a second word.
        const bool cutShort = c.damage.find("(cut short)") != std::string::npos;
        EXPECT_EQ(ContainerDamageText(ContainerKind::DiskImage, c.damage, true),
                  "damaged (a disk image): " + c.damage + (cutShort ? "; the entries before the damage are read" : ""));
        EXPECT_EQ(ReadThroughSource(*listed.container, IndexOf(*listed.container, "EARLY.ECG")), early);
        ASSERT_EQ(listed.byPath.count("LATE.ECG"), 1u);
        EXPECT_EQ(listed.byPath.at("LATE.ECG")->problem, c.lateProblem);
    }
    // The first copy is the one read, as the machine reads it.
    MemoryBytes bytes(nullptr, 0);
    const Listed listed = Open(firstWrong, bytes);
    ASSERT_TRUE(listed.container);
    EXPECT_EQ(listed.container->Damage(), "the FAT copies differ: the first is read");
    EXPECT_EQ(listed.byPath.at("EARLY.ECG")->problem, "the cluster chain is shorter than the size");
}

}  // namespace
