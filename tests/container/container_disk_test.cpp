// Disk images as containers: every boot style and both kinds of image list
// the same folders and files under '/'-joined raw names, each file read
// through the decode's source, and damage is named for the file or folder
// it hits while the rest still reads.
#include <gtest/gtest.h>

#include "container_reading.h"
#include "decode/ecg_decode.h"
#include "disk_fixture.h"
#include "eel_fixture.h"

namespace {

using diskfixture::Boot;
using diskfixture::Bytes;
using diskfixture::Floppy;
using diskfixture::kRoot;
using diskfixture::Pattern;
using containerreading::ByPath;
using containerreading::IndexOf;
using containerreading::ReadThroughSource;

const std::string kKanji = "\x83\x65\x83\x58\x83\x67";  // テスト in Shift-JIS
const std::string kLongKanji = kKanji + kKanji + kKanji;  // 18 bytes
const std::string kTrailBackslash = "\x83\x5C";           // ソ: its trail byte is '\\'

struct DiskCase {
    const char* name;
    Boot boot;
    bool dim;
};

class DiskContainerTree : public testing::TestWithParam<DiskCase> {};

// Folders, 18 + 3 names, Shift-JIS names (one with '\\' as a trail byte),
// a label and a deleted file left out.
TEST_P(DiskContainerTree, ListsFoldersAndFilesAndReadsEachFile) {
    Floppy disk(GetParam().boot);
    disk.AddLabel("MYDISK");
    std::map<std::string, Bytes> files = {
        {"PICTURE.ECG", Pattern(3000, 1)},
        {"LONGNAME_EIGHTEEN1.EPL", Pattern(512, 2)},
        {kLongKanji + ".ECG", Pattern(1024, 3)},
        {"PICS/" + kTrailBackslash + ".ECG", Pattern(2048, 4)},
        {"PICS/OLD_PICTURES_1993/DOG.ECG", Pattern(2500, 5)},
        {"EMPTY", {}},
    };
    disk.AddFile(kRoot, "PICTURE", "ECG", files["PICTURE.ECG"]);
    disk.AddDeleted(kRoot, "GONE", "ECG", Pattern(100, 9));
    disk.AddFile(kRoot, "LONGNAME_EIGHTEEN1", "EPL", files["LONGNAME_EIGHTEEN1.EPL"]);
    disk.AddFile(kRoot, kLongKanji, "ECG", files[kLongKanji + ".ECG"]);
    disk.AddFile(kRoot, "EMPTY", "", {});
    const std::uint16_t pics = disk.AddFolder(kRoot, "PICS");
    disk.AddFile(pics, kTrailBackslash, "ECG", files["PICS/" + kTrailBackslash + ".ECG"]);
    const std::uint16_t old = disk.AddFolder(pics, "OLD_PICTURES_1993");
    disk.AddFile(old, "DOG", "ECG", files["PICS/OLD_PICTURES_1993/DOG.ECG"]);
    const Bytes image = GetParam().dim ? disk.Dim() : disk.bytes();

    MemoryBytes bytes(image.data(), image.size());
    std::unique_ptr<Container> container = OpenContainer(bytes);
    ASSERT_TRUE(container);
    EXPECT_EQ(container->Kind(), ContainerKind::DiskImage);
    EXPECT_EQ(container->Damage(), "");
    const auto listed = ByPath(*container);
    EXPECT_EQ(listed.size(), files.size() + 2);
    for (const char* folder : {"PICS", "PICS/OLD_PICTURES_1993"}) {
        ASSERT_EQ(listed.count(folder), 1u) << folder;
        EXPECT_TRUE(listed.at(folder)->folder);
        EXPECT_EQ(container->OpenFile(IndexOf(*container, folder)), nullptr) << "a folder opened as a file";
    }
    for (const auto& [path, data] : files) {
        SCOPED_TRACE(path);
        ASSERT_EQ(listed.count(path), 1u);
        const ContainerEntry& entry = *listed.at(path);
        EXPECT_FALSE(entry.folder);
        EXPECT_EQ(entry.problem, "");
        EXPECT_EQ(entry.size, data.size());
        EXPECT_EQ(ReadThroughSource(*container, IndexOf(*container, path)), data);
    }
    EXPECT_EQ(container->OpenFile(container->Entries().size()), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Images, DiskContainerTree,
                         testing::Values(DiskCase{"FormatXRaw", Boot::FormatX, false},
                                         DiskCase{"Human68kRaw", Boot::Human68k, false},
                                         DiskCase{"NoBlockRaw", Boot::None, false},
                                         DiskCase{"FormatXDim", Boot::FormatX, true},
                                         DiskCase{"Human68kDim", Boot::Human68k, true}),
                         [](const testing::TestParamInfo<DiskCase>& param) { return std::string(param.param.name); });

// A picture on a disk decodes through the container's source as it would
// from a file: the decode's two passes over the entry.
TEST(DiskContainerTest, DecodesAPictureOnTheDisk) {
    Floppy disk(Boot::FormatX);
    const Bytes picture = fixture::Picture(40, 30);
    disk.AddFile(disk.AddFolder(kRoot, "PICS"), "CAT", "ECG", picture);
    MemoryBytes bytes(disk.bytes().data(), disk.bytes().size());
    std::unique_ptr<Container> container = OpenContainer(bytes);
    ASSERT_TRUE(container);
    std::unique_ptr<EntrySource> source = container->OpenFile(IndexOf(*container, "PICS/CAT.ECG"));
    ASSERT_TRUE(source);
    ColourTable fallback{};
    EcgPicture read = ReadEcgPicture(*source, nullptr, fallback);
    ASSERT_EQ(read.status, EcgStatus::Decoded);
    EXPECT_EQ(read.width, 40);
    EXPECT_EQ(read.height, 30);
    Bytes pixels(40 * 30, 0xEE);
    ASSERT_EQ(ReadEcgRows(*source, read, TopDownRows(pixels.data(), 40)), EcgStatus::Decoded);
    EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), picture.begin()));
}

// Damage is the damaged file's problem, or the listing's Damage() when a
// folder is hit, and never stops the files beside it.
TEST(DiskContainerTest, NamesDamageAndReadsTheRest) {
    struct Case {
        const char* name;
        void (*harm)(Floppy& disk, std::uint16_t victim, std::uint16_t folder, Bytes& image);
        std::string problem;  // VICTIM.ECG's
        std::string damage;
    };
    const Case cases[] = {
        {"looping chain", [](Floppy& d, std::uint16_t v, std::uint16_t, Bytes&) { d.SetFat(v + 2, v); },
         "the cluster chain loops", ""},
        {"cluster outside the disk", [](Floppy& d, std::uint16_t v, std::uint16_t, Bytes&) { d.SetFat(v + 1, 1300); },
         "a cluster outside the disk", ""},
        {"looping folder",
         [](Floppy& d, std::uint16_t, std::uint16_t f, Bytes&) {
             for (char c = 'A'; c < 'A' + 30; ++c) d.AddFile(f, std::string("IN") + c, "ECG", Pattern(10, 1));
             d.SetFat(f, f);
         },
         "", "SUB: the cluster chain loops"},
        {"image cut in the file",
         [](Floppy& d, std::uint16_t v, std::uint16_t, Bytes& image) {
             image = d.bytes();
             image.resize(static_cast<std::size_t>(d.ClusterOffset(static_cast<std::uint16_t>(v + 2))));
         },
         "the data lies past the end of the image", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Floppy disk(Boot::FormatX);
        const Bytes good = Pattern(1500, 1);
        disk.AddFile(kRoot, "GOOD", "ECG", good);
        const std::uint16_t folder = disk.AddFolder(kRoot, "SUB");
        const std::uint16_t victim = disk.AddFile(kRoot, "VICTIM", "ECG", Pattern(3000, 2)).cluster;
        Bytes image;
        c.harm(disk, victim, folder, image);
        if (image.empty()) image = disk.bytes();
        MemoryBytes bytes(image.data(), image.size());
        std::unique_ptr<Container> container = OpenContainer(bytes);
        ASSERT_TRUE(container);
        EXPECT_EQ(container->Damage(), c.damage);
        const auto listed = ByPath(*container);
        ASSERT_EQ(listed.count("VICTIM.ECG"), 1u);
        EXPECT_EQ(listed.at("VICTIM.ECG")->problem, c.problem);
        if (!c.problem.empty()) {
            EXPECT_EQ(container->OpenFile(IndexOf(*container, "VICTIM.ECG")), nullptr);
        }
        EXPECT_EQ(ReadThroughSource(*container, IndexOf(*container, "GOOD.ECG")), good);
    }
}

// What is no disk, or a disk that cannot be listed, is told apart: none
// (the bytes may be a picture), or a disk image with its damage.
TEST(DiskContainerTest, TellsNoDiskFromAnUnreadableOne) {
    struct Case {
        const char* name;
        Bytes bytes;
        bool container;
        std::string damage;
    };
    const Bytes floppy = Floppy(Boot::FormatX).bytes();
    // A picture whose bytes are a whole disk too: its tail decides.
    Bytes picture(floppy.begin(), floppy.end() - 32);
    picture = fixture::Concat(picture, fixture::TailBytes({1232, 1024, "EEL ", ".ECG"}));
    Bytes cutRoot = floppy;
    cutRoot.resize(8 * 1024);
    Bytes hardDisk(4096, 0);
    std::memcpy(hardDisk.data(), "X68SCSI1", 8);
    // 60 1C, 16 printable bytes, 1024 bytes a sector at 0x12: a Human68k boot sector's start.
    Bytes paletteLikeBoot(512, 0x41);
    paletteLikeBoot[0] = 0x60;
    paletteLikeBoot[1] = 0x1C;
    paletteLikeBoot[0x12] = 0x04;
    paletteLikeBoot[0x13] = 0x00;
    Bytes dimNoFat = Floppy(Boot::None).Dim();
    dimNoFat[256 + 1024] = 0xF9;  // the first FAT's media byte
    const Case cases[] = {
        {"empty", {}, false, ""},
        {"a text file", Bytes(100, 'a'), false, ""},
        {"a raw palette whose colours read as a boot sector", paletteLikeBoot, false, ""},
        {"a raw image's size with no file system", Bytes(floppy.size(), 0), true, "no Human68k file system found"},
        {"a short raw image's size with no file system", Bytes(40 * 1024, 0), false, ""},
        {"a byte short of a raw image's size, no file system", Bytes(floppy.size() - 1, 0), true,
         "no Human68k file system found"},
        {"a text file of no whole number of KiB", Bytes(5000, 'a'), false, ""},
        {"a disk that is a picture too", picture, false, ""},
        {"an image cut in its root folder", cutRoot, true, "the image ends before its folders"},
        {"a hard-disk image with no table", hardDisk, true, "a hard disk without a partition table"},
        {"a DIM with no file system", dimNoFat, true, "no Human68k file system found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryBytes bytes(c.bytes.data(), c.bytes.size());
        std::unique_ptr<Container> container = OpenContainer(bytes);
        ASSERT_EQ(container != nullptr, c.container);
        if (!container) continue;
        EXPECT_EQ(container->Kind(), ContainerKind::DiskImage);
        EXPECT_TRUE(container->Entries().empty());
        EXPECT_EQ(container->Damage(), c.damage);
    }
}

}  // namespace
