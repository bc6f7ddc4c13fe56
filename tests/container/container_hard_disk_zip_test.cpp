// A hard disk and a D88 inside a ZIP: entered once from memory, each
// partition and image a folder of its own, as on disk.
#include <gtest/gtest.h>

#include "archive_writer.h"
#include "container/nested_container.h"
#include "container_reading.h"
#include "disk_fixture.h"
#include "eel_fixture.h"

namespace {

using archivewriter::Filter;
using archivewriter::Format;
using containerreading::Bytes;
using containerreading::IndexOf;
using containerreading::ReadThroughSource;
using diskfixture::Boot;
using diskfixture::Floppy;
using diskfixture::kRoot;

TEST(NestedDiskTest, EntersAHardDiskAndAD88InsideAZip) {
    const Bytes cat = fixture::Picture(20, 10), dog = fixture::Picture(7, 9), bird = fixture::Picture(3, 3);
    Floppy first(Boot::Human68k, diskfixture::PartitionGeometry(6000));
    first.AddFile(first.AddFolder(kRoot, "PICS"), "CAT", "ECG", cat);
    Floppy second(Boot::Human68k, diskfixture::PartitionGeometry(3000));
    second.AddFile(second.AddFolder(kRoot, "PICS"), "CAT", "ECG", dog);
    const Bytes hds = diskfixture::HardDisk(true, 32 + 6000 + 3000,
                                            {{"Human68k", 32, 6000, first.bytes()}, {"Human68k", 6032, 3000, second.bytes()}});
    Floppy floppy(Boot::FormatX);
    floppy.AddFile(kRoot, "BIRD", "ECG", bird);
    const Bytes d88 = diskfixture::D88(floppy.bytes(), {2, 1, 4, 3, 6, 5, 8, 7});
    const Bytes zip = archivewriter::Write(Format::Zip, Filter::None, {{"HD/GAME.HDS", hds}, {"FD/GAME.D88", d88}});

    struct Case {
        const char* entry;
        std::map<std::string, Bytes> files;
    };
    const Case cases[] = {
        {"HD/GAME.HDS", {{"PART1/PICS/CAT.ECG", cat}, {"PART2/PICS/CAT.ECG", dog}}},
        {"FD/GAME.D88", {{"BIRD.ECG", bird}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        std::unique_ptr<NestedContainer> nested;
        {
            MemoryBytes bytes(zip.data(), zip.size());
            std::unique_ptr<Container> outer = OpenContainer(bytes);
            ASSERT_TRUE(outer);
            EXPECT_TRUE(EntryIsContainer(*outer, IndexOf(*outer, c.entry)));
            ASSERT_EQ(OpenNestedContainer(*outer, IndexOf(*outer, c.entry), nested), NestedOpen::Opened);
        }
        Container& inner = nested->Inner();
        EXPECT_EQ(inner.Kind(), ContainerKind::DiskImage);
        EXPECT_EQ(inner.Damage(), "");
        for (const auto& [path, data] : c.files) {
            SCOPED_TRACE(path);
            EXPECT_EQ(ReadThroughSource(inner, IndexOf(inner, path)), data);
        }
    }
}

}  // namespace
