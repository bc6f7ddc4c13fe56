// Containers inside containers: one found as a file of another is entered
// once, from memory, and outlives the outer one; one inside that is told
// apart without being entered; what is too large, no container or cannot
// be read is said so.
#include <gtest/gtest.h>

#include "archive_writer.h"
#include "container/nested_container.h"
#include "container_reading.h"
#include "disk_fixture.h"
#include "eel_fixture.h"
#include "zip_fixture.h"

namespace {

using archivewriter::Filter;
using archivewriter::Format;
using containerreading::Bytes;
using containerreading::IndexOf;
using containerreading::ReadThroughSource;

TEST(NestedContainerTest, EntersADiskImageInsideAZip) {
    diskfixture::Floppy disk(diskfixture::Boot::Human68k);
    const Bytes picture = fixture::Picture(20, 10);
    disk.AddFile(disk.AddFolder(diskfixture::kRoot, "PICS"), "CAT", "ECG", picture);
    const Bytes zip = archivewriter::Write(Format::Zip, Filter::None, {{"GAMES/GAME.XDF", disk.bytes()}});
    std::unique_ptr<NestedContainer> nested;
    {
        MemoryBytes bytes(zip.data(), zip.size());
        std::unique_ptr<Container> outer = OpenContainer(bytes);
        ASSERT_TRUE(outer);
        EXPECT_TRUE(EntryIsContainer(*outer, IndexOf(*outer, "GAMES/GAME.XDF")));
        ASSERT_EQ(OpenNestedContainer(*outer, IndexOf(*outer, "GAMES/GAME.XDF"), nested), NestedOpen::Opened);
    }
    Container& inner = nested->Inner();
    EXPECT_EQ(inner.Kind(), ContainerKind::DiskImage);
    EXPECT_EQ(ReadThroughSource(inner, IndexOf(inner, "PICS/CAT.ECG")), picture);
}

// Three levels: the second is entered, the third only recognised.
TEST(NestedContainerTest, TellsTheThirdLevelWithoutEnteringIt) {
    const Bytes innermost = zipfixture::StoredZip({{"DEEP.ECG", fixture::Picture(4, 4)}});
    const Bytes middle = archivewriter::Write(Format::SevenZip, Filter::None,
                                              {{"C.ZIP", innermost}, {"PLAIN.ECG", fixture::Picture(4, 4)}});
    const Bytes outer = archivewriter::Write(Format::Zip, Filter::None, {{"B.7Z", middle}, {"TEXT", Bytes(600, 'a')}});
    MemoryBytes bytes(outer.data(), outer.size());
    std::unique_ptr<Container> first = OpenContainer(bytes);
    ASSERT_TRUE(first);
    EXPECT_FALSE(EntryIsContainer(*first, IndexOf(*first, "TEXT")));
    std::unique_ptr<NestedContainer> second;
    ASSERT_EQ(OpenNestedContainer(*first, IndexOf(*first, "B.7Z"), second), NestedOpen::Opened);
    Container& level2 = second->Inner();
    EXPECT_EQ(level2.Kind(), ContainerKind::SevenZip);
    EXPECT_TRUE(EntryIsContainer(level2, IndexOf(level2, "C.ZIP")));
    EXPECT_FALSE(EntryIsContainer(level2, IndexOf(level2, "PLAIN.ECG"))) << "a picture is no container";
}

// At the bound a file is read (and found no container); past it, not at all.
TEST(NestedContainerTest, SaysWhyAFileIsNotEntered) {
    const Bytes zip = archivewriter::Write(Format::Zip, Filter::None,
                                           {{"AT.BIN", Bytes(kMostNestedBytes, 0)},
                                            {"PAST.BIN", Bytes(kMostNestedBytes + 1, 0)},
                                            {"FOLDER/", {}},
                                            {"TEXT", Bytes(100, 't')}});
    ASSERT_FALSE(zip.empty());
    const Bytes refused = zipfixture::StoredZip({{"../OUT.ZIP", zipfixture::StoredZip({})}});
    struct Case {
        const Bytes* archive;
        std::string path;
        NestedOpen result;
    };
    const Case cases[] = {
        {&zip, "AT.BIN", NestedOpen::NotContainer},
        {&zip, "PAST.BIN", NestedOpen::TooLarge},
        {&zip, "FOLDER", NestedOpen::Unreadable},
        {&zip, "TEXT", NestedOpen::NotContainer},
        {&refused, "../OUT.ZIP", NestedOpen::Unreadable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        MemoryBytes bytes(c.archive->data(), c.archive->size());
        std::unique_ptr<Container> outer = OpenContainer(bytes);
        ASSERT_TRUE(outer);
        std::unique_ptr<NestedContainer> nested;
        EXPECT_EQ(OpenNestedContainer(*outer, IndexOf(*outer, c.path), nested), c.result);
        EXPECT_EQ(nested == nullptr, c.result != NestedOpen::Opened);
    }
}

}  // namespace
