// The disk-image reader against images our own writer makes
// (tests/support/disk_fixture.h): every container and boot style lists the
// same tree and gives the same bytes, and each kind of damage is named for
// the file or folder it hits while the rest still reads.
#include <gtest/gtest.h>

#include <algorithm>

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

struct ExpectedFile {
    std::string path;
    Bytes data;
};

const std::string kKanji = "\x83\x65\x83\x58\x83\x67";  // テスト in Shift-JIS
const std::string kE5Name = "\xE5\x40" "ABC";            // a name whose first byte is 0xE5

// The tree every container test lists: long, Shift-JIS and E5 names, a
// label, a deleted file, nested folders and an empty file.
Floppy TreeDisk(Boot boot, std::vector<ExpectedFile>& files) {
    Floppy disk(boot);
    disk.AddLabel("MYDISK");
    auto add = [&](std::uint16_t folder, const std::string& prefix, const std::string& base, const std::string& ext,
                   const Bytes& data) {
        disk.AddFile(folder, base, ext, data);
        files.push_back({prefix + base + (ext.empty() ? "" : "." + ext), data});
    };
    add(kRoot, "", "PICTURE", "ECG", Pattern(3000, 1));
    disk.AddDeleted(kRoot, "GONE", "TXT", Pattern(100, 2));
    add(kRoot, "", "LONGNAME_EIGHTEEN1", "EPL", Pattern(512, 3));
    add(kRoot, "", kKanji, "ECG", Pattern(1024, 4));
    add(kRoot, "", kE5Name, "TXT", Pattern(10, 5));
    add(kRoot, "", "EMPTY", "", {});
    const std::uint16_t pics = disk.AddFolder(kRoot, "PICS");
    add(pics, "PICS/", "CAT", "ECG", Pattern(2048, 6));
    const std::uint16_t old = disk.AddFolder(pics, "OLD_PICTURES_1993");
    add(old, "PICS/OLD_PICTURES_1993/", "DOG", "ECG", Pattern(2500, 7));
    return disk;
}

enum class Container { Raw, ShortRaw, Dim };

struct TreeCase {
    const char* name;
    Boot boot;
    Container container;
    BootStyle style;
};

class DiskTree : public testing::TestWithParam<TreeCase> {};

TEST_P(DiskTree, ListsEveryFileWithItsBytes) {
    const TreeCase& c = GetParam();
    std::vector<ExpectedFile> files;
    Floppy disk = TreeDisk(c.boot, files);
    Bytes image = disk.bytes();
    if (c.container == Container::ShortRaw) image.resize(40 * 1024);  // past the last cluster used
    if (c.container == Container::Dim) image = disk.Dim();
    if (c.container == Container::Dim) {
        ASSERT_LT(image.size(), 100000u) << "the empty tracks were left out";
    }

    MemoryBytes bytes(image.data(), image.size());
    DiskImage opened = OpenDiskImage(bytes);
    ASSERT_EQ(opened.status, DiskOpen::Opened);
    EXPECT_EQ(opened.kind, c.container == Container::Dim ? DiskKind::Dim : DiskKind::Raw);
    EXPECT_EQ(opened.format, DiskFormat::TwoHD);
    const Volume volume = MountVolume(opened);
    ASSERT_EQ(volume.status, VolumeStatus::Mounted);
    EXPECT_EQ(volume.layout.style, c.style);

    const disklisting::Listing listing = disklisting::Walk(volume);
    EXPECT_TRUE(listing.damaged.empty());
    std::vector<std::string> expectedPaths = {"PICS", "PICS/OLD_PICTURES_1993"};
    for (const ExpectedFile& f : files) expectedPaths.push_back(f.path);
    std::vector<std::string> listed = listing.order;
    std::sort(expectedPaths.begin(), expectedPaths.end());
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, expectedPaths);
    // A folder comes before what it holds.
    const auto at = [&](const std::string& p) { return std::find(listing.order.begin(), listing.order.end(), p); };
    EXPECT_LT(at("PICS"), at("PICS/CAT.ECG"));

    for (const ExpectedFile& f : files) {
        SCOPED_TRACE(f.path);
        ASSERT_EQ(listing.found.count(f.path), 1u);
        const DiskEntry& entry = listing.found.at(f.path);
        EXPECT_FALSE(entry.IsFolder());
        EXPECT_EQ(entry.size, f.data.size());
        EXPECT_EQ(entry.time, 0x6020);
        EXPECT_EQ(entry.date, 0x1A85);
        DiskDamage damage;
        EXPECT_EQ(disklisting::ReadFile(volume, entry, damage), f.data);
        EXPECT_EQ(damage, DiskDamage::None);
    }
}

INSTANTIATE_TEST_SUITE_P(Containers, DiskTree,
                         testing::Values(TreeCase{"FormatXRaw", Boot::FormatX, Container::Raw, BootStyle::FormatX},
                                         TreeCase{"Human68kRaw", Boot::Human68k, Container::Raw, BootStyle::Human68k},
                                         TreeCase{"NoBlockRaw", Boot::None, Container::Raw, BootStyle::Defaults},
                                         TreeCase{"FormatXShort", Boot::FormatX, Container::ShortRaw, BootStyle::FormatX},
                                         TreeCase{"FormatXDim", Boot::FormatX, Container::Dim, BootStyle::FormatX},
                                         TreeCase{"Human68kDim", Boot::Human68k, Container::Dim, BootStyle::Human68k},
                                         TreeCase{"NoBlockDim", Boot::None, Container::Dim, BootStyle::Defaults}),
                         [](const testing::TestParamInfo<TreeCase>& param) { return std::string(param.param.name); });

// The 512-byte-sector floppies as raw images: their own parameter block
// gives the layout, whatever the size suggests.
TEST(DiskFormatsTest, RawImagesOfOtherFormatsReadByTheirBlock) {
    struct Case {
        const char* name;
        diskfixture::Geometry geometry;
        Boot boot;
        DiskFormat format;
        std::uint64_t dataOffset;
    };
    const Case cases[] = {
        {"2HC", {512, 2400, 7, 224}, Boot::FormatX, DiskFormat::TwoHC, 29 * 512},
        {"2HQ", {512, 2880, 9, 224}, Boot::FormatX, DiskFormat::TwoHQ, 33 * 512},
        {"2HQ, Human68k 2.x block", {512, 2880, 9, 224}, Boot::Human68k, DiskFormat::TwoHQ, 33 * 512},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Floppy disk(c.boot, c.geometry);
        const Bytes data = Pattern(1800, 3);
        disk.AddFile(disk.AddFolder(kRoot, "PICS"), "CAT", "ECG", data);
        MemoryBytes bytes(disk.bytes().data(), disk.bytes().size());
        DiskImage image = OpenDiskImage(bytes);
        ASSERT_EQ(image.status, DiskOpen::Opened);
        EXPECT_EQ(image.format, c.format);
        const Volume volume = MountVolume(image);
        ASSERT_EQ(volume.status, VolumeStatus::Mounted);
        EXPECT_EQ(volume.layout.bytesPerSector, 512u);
        EXPECT_EQ(volume.ClusterOffset(kFirstCluster), c.dataOffset);
        DiskDamage damage;
        EXPECT_EQ(disklisting::ReadFile(volume, disklisting::Walk(volume).found.at("PICS/CAT.ECG"), damage), data);
    }
}

// Reads go anywhere in a file, backwards too, and stop at its end.
TEST(DiskFileTest, ReadsAtAnyOffset) {
    Floppy disk(Boot::FormatX);
    const Bytes data = Pattern(5000, 9);
    disk.AddFile(kRoot, "BIG", "ECG", data);
    MemoryBytes bytes(disk.bytes().data(), disk.bytes().size());
    DiskImage image = OpenDiskImage(bytes);
    const Volume volume = MountVolume(image);
    const disklisting::Listing listing = disklisting::Walk(volume);
    DiskFile file(volume, listing.found.at("BIG.ECG"));
    std::uint8_t piece[1500];
    EXPECT_EQ(file.ReadAt(0, piece, sizeof piece), 0u) << "read before Check()";
    ASSERT_EQ(file.Check(), DiskDamage::None);
    for (std::uint64_t offset : {4000u, 1000u, 0u, 3500u, 4999u, 5000u}) {
        SCOPED_TRACE(offset);
        const std::size_t got = file.ReadAt(offset, piece, sizeof piece);
        ASSERT_EQ(got, std::min<std::size_t>(sizeof piece, data.size() - offset));
        EXPECT_TRUE(std::equal(piece, piece + got, data.begin() + static_cast<long>(offset)));
    }
}

// A broken chain is the one file's damage; the file beside it still reads.
struct DamageCase {
    const char* name;
    void (*damage)(Floppy& disk, std::uint16_t victim, Bytes& image);
    DiskDamage expected;
};

class DiskChainDamage : public testing::TestWithParam<DamageCase> {};

TEST_P(DiskChainDamage, NamesTheFileAndReadsTheRest) {
    Floppy disk(Boot::FormatX);
    const Bytes good = Pattern(1500, 1);
    disk.AddFile(kRoot, "GOOD", "ECG", good);
    const diskfixture::Written victim = disk.AddFile(kRoot, "VICTIM", "ECG", Pattern(3000, 2));
    Bytes image;
    GetParam().damage(disk, victim.cluster, image);
    if (image.empty()) image = disk.bytes();
    MemoryBytes bytes(image.data(), image.size());
    DiskImage opened = OpenDiskImage(bytes);
    const Volume volume = MountVolume(opened);
    ASSERT_EQ(volume.status, VolumeStatus::Mounted);
    const disklisting::Listing listing = disklisting::Walk(volume);
    ASSERT_EQ(listing.found.count("VICTIM.ECG"), 1u);
    DiskDamage damage;
    EXPECT_TRUE(disklisting::ReadFile(volume, listing.found.at("VICTIM.ECG"), damage).empty());
    EXPECT_EQ(damage, GetParam().expected) << DiskDamageText(damage);
    EXPECT_EQ(disklisting::ReadFile(volume, listing.found.at("GOOD.ECG"), damage), good);
    EXPECT_EQ(damage, DiskDamage::None);
}

const std::uint16_t kFarCluster = 900;

INSTANTIATE_TEST_SUITE_P(
    Chains, DiskChainDamage,
    testing::Values(
        DamageCase{"Loop", [](Floppy& d, std::uint16_t v, Bytes&) { d.SetFat(v + 2, v); }, DiskDamage::ChainLoops},
        DamageCase{"LoopOntoItself", [](Floppy& d, std::uint16_t v, Bytes&) { d.SetFat(v, v); }, DiskDamage::ChainLoops},
        DamageCase{"ClusterOutsideDisk", [](Floppy& d, std::uint16_t v, Bytes&) { d.SetFat(v + 1, 1300); },
                   DiskDamage::ClusterOutsideDisk},
        DamageCase{"ReservedCluster", [](Floppy& d, std::uint16_t v, Bytes&) { d.SetFat(v + 1, 0xFF7); },
                   DiskDamage::ClusterOutsideDisk},
        DamageCase{"FirstClusterOutside",
                   [](Floppy& d, std::uint16_t, Bytes&) {
                       d.bytes()[d.RootOffset() + 32 + 26] = 0xFF;  // the second root entry's cluster: 0x0FFx
                       d.bytes()[d.RootOffset() + 32 + 27] = 0x0F;
                   },
                   DiskDamage::ClusterOutsideDisk},
        DamageCase{"FreeClusterInChain", [](Floppy& d, std::uint16_t v, Bytes&) { d.SetFat(v + 1, 0); },
                   DiskDamage::FreeClusterInChain},
        DamageCase{"ChainTooLong",
                   [](Floppy& d, std::uint16_t v, Bytes&) {
                       d.SetFat(v + 2, kFarCluster);
                       d.SetFat(kFarCluster, 0xFFF);
                   },
                   DiskDamage::ChainTooLong},
        DamageCase{"ChainTooShort", [](Floppy& d, std::uint16_t v, Bytes&) { d.SetFat(v + 1, 0xFFF); },
                   DiskDamage::ChainTooShort},
        // A cluster count taken in 32 bits would wrap to 0 and call it too long.
        DamageCase{"SizeOfFourGiBOnOneCluster",
                   [](Floppy& d, std::uint16_t v, Bytes&) {
                       d.SetFat(v, 0xFFF);
                       std::fill_n(d.bytes().begin() + static_cast<long>(d.RootOffset() + 32 + 28), 4, 0xFF);
                   },
                   DiskDamage::ChainTooShort},
        DamageCase{"RawCutInTheFile",
                   [](Floppy& d, std::uint16_t v, Bytes& image) {
                       image = d.bytes();
                       image.resize(static_cast<std::size_t>(d.ClusterOffset(static_cast<std::uint16_t>(v + 2))));
                   },
                   DiskDamage::NotInImage},
        DamageCase{"DimCutInTheFile",
                   [](Floppy& d, std::uint16_t, Bytes& image) {
                       image = d.Dim();
                       image.resize(image.size() - 1);
                   },
                   DiskDamage::NotInImage}),

    [](const testing::TestParamInfo<DamageCase>& param) { return std::string(param.param.name); });

// A DIM's absent track reads as a formatted one: a file whose chain runs
// through it gets 0xE5 bytes there, as an emulator would give it.
TEST(DiskFileTest, AbsentDimTrackReadsAsFormatted) {
    Floppy disk(Boot::FormatX);
    Bytes data = Pattern(3000, 2);
    const std::uint16_t first = disk.AddFile(kRoot, "SPREAD", "ECG", data).cluster;
    disk.SetFat(first, kFarCluster);  // the second kilobyte on a track the DIM leaves out
    disk.SetFat(kFarCluster, first + 2);
    const Bytes image = disk.Dim();
    std::fill(data.begin() + 1024, data.begin() + 2048, 0xE5);
    MemoryBytes bytes(image.data(), image.size());
    DiskImage opened = OpenDiskImage(bytes);
    const Volume volume = MountVolume(opened);
    DiskDamage damage;
    EXPECT_EQ(disklisting::ReadFile(volume, disklisting::Walk(volume).found.at("SPREAD.ECG"), damage), data);
    EXPECT_EQ(damage, DiskDamage::None);
}

// Broken folders: each is named once, after what it gave, and the walk
// ends and goes on with the rest.
TEST(DiskTreeTest, BrokenFoldersAreNamedAndTheWalkEnds) {
    Floppy disk(Boot::FormatX);
    // A folder's chain is followed only once its cluster is full: 32 entries.
    const auto fill = [&](std::uint16_t folder) {
        for (char c = 'A'; c < 'A' + 30; ++c) disk.AddFile(folder, std::string("INSIDE") + c, "ECG", Pattern(10, 1));
    };
    const std::uint16_t looped = disk.AddFolder(kRoot, "LOOPED");
    fill(looped);
    disk.SetFat(looped, looped);
    const std::uint16_t cycle = disk.AddFolder(kRoot, "CYCLE");
    // A folder entry inside CYCLE naming CYCLE itself.
    const std::size_t back = static_cast<std::size_t>(disk.ClusterOffset(cycle)) + 2 * 32;
    std::copy(disk.bytes().begin() + static_cast<long>(disk.ClusterOffset(cycle)),
              disk.bytes().begin() + static_cast<long>(disk.ClusterOffset(cycle)) + 32,
              disk.bytes().begin() + static_cast<long>(back));
    std::copy_n("AGAIN      ", 11, disk.bytes().begin() + static_cast<long>(back));
    const std::uint16_t outside = disk.AddFolder(kRoot, "OUTSIDE");
    fill(outside);
    disk.SetFat(outside, 2000);
    std::uint16_t deep = kRoot;
    std::string deepPath;
    for (int level = 0; level < kMostFolderDepth + 3; ++level) {
        deep = disk.AddFolder(deep, "D");
        deepPath += deepPath.empty() ? "D" : "/D";
    }
    disk.AddFile(kRoot, "LAST", "ECG", Pattern(10, 2));

    MemoryBytes bytes(disk.bytes().data(), disk.bytes().size());
    DiskImage opened = OpenDiskImage(bytes);
    const Volume volume = MountVolume(opened);
    const disklisting::Listing listing = disklisting::Walk(volume);
    EXPECT_EQ(listing.found.count("LOOPED/INSIDE^.ECG"), 1u);
    EXPECT_EQ(listing.found.count("OUTSIDE/INSIDEA.ECG"), 1u);
    EXPECT_EQ(listing.found.count("CYCLE/AGAIN"), 1u);
    EXPECT_EQ(listing.found.count("LAST.ECG"), 1u);
    std::string deepest;
    for (int level = 0; level < kMostFolderDepth + 1; ++level) deepest += level == 0 ? "D" : "/D";
    const std::map<std::string, DiskDamage> expected = {{"LOOPED", DiskDamage::ChainLoops},
                                                        {"CYCLE/AGAIN", DiskDamage::ChainLoops},
                                                        {"OUTSIDE", DiskDamage::ClusterOutsideDisk},
                                                        {deepest, DiskDamage::TooDeep}};
    EXPECT_EQ(listing.damaged, expected);
    EXPECT_EQ(listing.found.count(deepest + "/D"), 0u);
}

// A root folder filled to its last entry ends there: the first data
// cluster right after it, full of bytes that read as entries, is no part
// of it.
TEST(DiskTreeTest, AFullRootEndsAtItsLastEntry) {
    Floppy disk(Boot::FormatX);
    Bytes ghosts(1024, 0);
    for (std::size_t at = 0; at < ghosts.size(); at += 32) {
        std::copy_n("GHOST   ECG\x20", 12, ghosts.begin() + static_cast<long>(at));
        ghosts[at + 28] = 10;
    }
    ASSERT_EQ(disk.AddFile(kRoot, "FIRST", "ECG", ghosts).cluster, kFirstCluster);
    for (int i = 1; i < 192; ++i) disk.AddFile(kRoot, "F" + std::to_string(i), "", {});
    ASSERT_NE(disk.bytes()[disk.RootOffset() + 191 * 32], 0) << "the root is not full";

    MemoryBytes bytes(disk.bytes().data(), disk.bytes().size());
    DiskImage image = OpenDiskImage(bytes);
    const Volume volume = MountVolume(image);
    ASSERT_EQ(volume.ClusterOffset(kFirstCluster), volume.RootOffset() + 192 * 32);
    const disklisting::Listing listing = disklisting::Walk(volume);
    EXPECT_EQ(listing.order.size(), 192u);
    EXPECT_EQ(listing.found.count("F191"), 1u);
    EXPECT_EQ(listing.found.count("GHOST.ECG"), 0u);
    EXPECT_TRUE(listing.damaged.empty());
}

// Names: 18 + 3 bytes, trailing spaces and NULs cut, 0x05 read as 0xE5, and
// the times other systems keep at bytes 12..21 never taken for a name.
TEST(DiskNameTest, DecodesEntryNames) {
    struct Case {
        const char* raw8;
        const char* raw3;
        std::string tail10;
        std::string expected;
    };
    const Case cases[] = {
        {"CAT     ", "ECG", std::string(10, '\0'), "CAT.ECG"},
        {"ABCDEFGH", "ECG", std::string("IJKLMNOPQR", 10), "ABCDEFGHIJKLMNOPQR.ECG"},
        {"ABCDEFGH", "   ", std::string("IJ\0\0\0\0\0\0\0\0", 10), "ABCDEFGHIJ"},
        {"\x05\x40" "ABC   ", "TXT", std::string(10, '\0'), "\xE5\x40" "ABC.TXT"},
        {"\x83\x65\x83\x58\x83\x67\x83\x65", "ECG", std::string("\x83\x58\0\0\0\0\0\0\0\0", 10),
         "\x83\x65\x83\x58\x83\x67\x83\x65\x83\x58.ECG"},
        // Another system's creation time and date: not a name.
        {"ABCDEFGH", "TXT", std::string("\x00\x64\x20\x60\x85\x1A\x85\x1A\x00\x00", 10), "ABCDEFGH.TXT"},
        {"ABCDEFGH", "TXT", std::string("\x18\x00\x20\x60\x85\x1A\x85\x1A\x00\x00", 10), "ABCDEFGH.TXT"},
        {"ABCDEFGH", "TXT", std::string("XY\0Z\0\0\0\0\0\0", 10), "ABCDEFGH.TXT"},
        // Damage: no name at all, and bytes that would end or split a path.
        {"        ", "   ", std::string(10, '\0'), "_"},
        {"A/B\0C   ", "E/G", std::string(10, '\0'), "A_B_C.E_G"},
    };
    for (const Case& c : cases) {
        std::uint8_t raw[32] = {};
        std::memcpy(raw, c.raw8, 8);
        std::memcpy(raw + 8, c.raw3, 3);
        std::memcpy(raw + 12, c.tail10.data(), 10);
        DiskEntry entry;
        DecodeEntryName(raw, entry);
        EXPECT_EQ(std::string(entry.name, static_cast<std::size_t>(entry.nameLength)), c.expected);
    }
}

// What is no disk, or no disk this reader reads, is named as such.
TEST(DiskOpenTest, NamesWhatItCannotRead) {
    struct Case {
        const char* name;
        Bytes image;
        DiskOpen open;
        VolumeStatus mount;
    };
    Floppy plain(Boot::None);
    Bytes noFat = plain.bytes();
    noFat[1024] = 0xF9;
    noFat[3 * 1024] = 0xF9;
    Bytes copiesDiffer = plain.bytes();
    copiesDiffer[3 * 1024 + 10] = 0x12;
    Bytes hardDisk(4096, 0);
    std::memcpy(hardDisk.data(), "X68SCSI1", 8);
    Bytes dimOfType5 = plain.Dim();
    dimOfType5[0] = 5;
    Bytes rootCut = Floppy(Boot::FormatX).bytes();
    rootCut.resize(8 * 1024);
    Bytes badBlock = Floppy(Boot::FormatX).bytes();
    badBlock[0x0B] = 0;  // 0 bytes a sector: the layout is the 2HD one anyway, as its FAT says
    Bytes twoHC = plain.bytes();
    twoHC.resize(1228800);
    // The most cylinders a drive steps to, as the boot sector says; a KiB more is no floppy.
    Bytes eighty = Floppy(Boot::FormatX, {1024, 1280, 2, 192}).bytes();
    ASSERT_EQ(eighty.size(), 1310720u);
    // A DIM's boot sector holding a SASI disk's table signature at the file's 0x400.
    Bytes dimLikeSasi = Floppy(Boot::FormatX).Dim();
    std::memcpy(&dimLikeSasi[0x400], "X68K", 4);
    Bytes eightyAndAKiB = eighty;
    eightyAndAKiB.resize(eighty.size() + 1024, 0);
    const Case cases[] = {
        {"odd size", Bytes(1261567, 0), DiskOpen::Opened, VolumeStatus::NoFileSystem},
        {"a text file", Bytes(5000, 0x61), DiskOpen::Opened, VolumeStatus::NoFileSystem},
        {"empty", Bytes(), DiskOpen::NotDiskImage, VolumeStatus::NoFileSystem},
        {"hard disk without a table", hardDisk, DiskOpen::NotDiskImage, VolumeStatus::NoFileSystem},
        {"DIM of type 5", dimOfType5, DiskOpen::UnknownType, VolumeStatus::NoFileSystem},
        {"no block, FAT not FE", noFat, DiskOpen::Opened, VolumeStatus::NoFileSystem},
        {"no block, FAT copies differ", copiesDiffer, DiskOpen::Opened, VolumeStatus::NoFileSystem},
        {"zeroes", Bytes(1261568, 0), DiskOpen::Opened, VolumeStatus::NoFileSystem},
        {"cut in the root folder", rootCut, DiskOpen::Opened, VolumeStatus::Truncated},
        {"unusable block", badBlock, DiskOpen::Opened, VolumeStatus::Mounted},
        {"2HD cut to a 2HC's size", twoHC, DiskOpen::Opened, VolumeStatus::Mounted},
        {"80 cylinders", eighty, DiskOpen::Opened, VolumeStatus::Mounted},
        {"a DIM holding X68K at 0x400", dimLikeSasi, DiskOpen::Opened, VolumeStatus::Mounted},
        {"80 cylinders and a KiB", eightyAndAKiB, DiskOpen::NotDiskImage, VolumeStatus::NoFileSystem},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryBytes bytes(c.image.data(), c.image.size());
        DiskImage image = OpenDiskImage(bytes);
        EXPECT_EQ(image.status, c.open);
        if (image.status == DiskOpen::Opened) {
            EXPECT_EQ(MountVolume(image).status, c.mount);
        }
    }
}

// DIM's type byte gives the track size; a 2HS image labelled 2HC is known
// by its size.
TEST(DiskOpenTest, DimTypesGiveTheirFormats) {
    struct Case {
        std::uint8_t type;
        std::size_t trackBytes;
        DiskFormat format;
    };
    const Case cases[] = {{0, 8192, DiskFormat::TwoHD},  {1, 9216, DiskFormat::TwoHS},
                          {2, 7680, DiskFormat::TwoHC},  {3, 9216, DiskFormat::TwoHDE},
                          {9, 9216, DiskFormat::TwoHQ},  {2, 9216, DiskFormat::TwoHS}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int{c.type} << " with tracks of " << c.trackBytes);
        Bytes dim(256 + 2 * c.trackBytes, 0x11);
        std::fill(dim.begin(), dim.begin() + 256, 0);
        std::memcpy(&dim[0xAB], "DIFC HEADER  ", 13);
        dim[0] = c.type;
        dim[1] = dim[3] = 1;  // tracks 0 and 2; track 1 absent
        MemoryBytes bytes(dim.data(), dim.size());
        DiskImage image = OpenDiskImage(bytes);
        ASSERT_EQ(image.status, DiskOpen::Opened);
        EXPECT_EQ(image.format, c.format);
        // The last byte of track 0, track 1 (absent) whole, the first of track 2.
        Bytes got(c.trackBytes + 2);
        EXPECT_EQ(image.Read(c.trackBytes - 1, got.data(), got.size()), DiskRead::Held);
        Bytes expected(got.size(), 0xE5);
        expected.front() = expected.back() = 0x11;
        EXPECT_EQ(got, expected);
    }
}

}  // namespace
