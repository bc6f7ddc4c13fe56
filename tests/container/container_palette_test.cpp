// Palettes inside a container, by the rules on disk: the companion, then
// default.epl in the picture's folder, each in any ASCII case (an exact
// match first, else the first in byte order), a damaged one passed over by
// name and a picture never taken for a palette.
#include <gtest/gtest.h>

#include <cstring>

#include "container/container_palette.h"
#include "container_reading.h"
#include "disk_fixture.h"
#include "eel_fixture.h"
#include "zip_fixture.h"

namespace {

using containerreading::Bytes;
using containerreading::IndexOf;
using zipfixture::StoredZip;
using zipfixture::ZipEntry;

// A palette of 16 colours whose words start at `offset`, told apart by it.
Bytes PaletteOf(std::uint32_t offset) { return fixture::EelPalette(16, 1, fixture::Words(16, offset)); }

ColourTable TableOf(std::uint32_t offset) {
    const Bytes words = fixture::ColourWords(fixture::Words(16, offset));
    ColourTable table;
    ExpandPaletteWords(words.data(), words.size(), table);
    return table;
}

bool SameTable(const ColourTable& a, const ColourTable& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(ContainerPaletteTest, FindsTheCompanionThenTheDefault) {
    const Bytes picture = fixture::Picture(8, 8);
    const std::string kanjiFolder = "\x83\x5C";  // ソ, its trail byte '\\'
    struct Case {
        const char* name;
        std::vector<ZipEntry> entries;  // each palette's words start at its place in the list
        std::string picturePath;
        PaletteOrigin origin;
        std::string used;  // its entry's path; "" for none
        std::string passedOver;
    };
    const std::vector<Case> cases = {
        {"companion", {{"PICS/CAT.ECG", picture}, {"PICS/CAT.EPL", {}}, {"PICS/default.epl", {}}},
         "PICS/CAT.ECG", PaletteOrigin::Companion, "PICS/CAT.EPL", ""},
        {"companion in another case", {{"PICS/CAT.ECG", picture}, {"pics/cat.epl", {}}}, "PICS/CAT.ECG",
         PaletteOrigin::Companion, "pics/cat.epl", ""},
        {"exact match first", {{"PICS/cat.epl", {}}, {"PICS/CAT.ECG", picture}, {"PICS/CAT.EPL", {}}},
         "PICS/CAT.ECG", PaletteOrigin::Companion, "PICS/CAT.EPL", ""},
        {"else the first in byte order", {{"PICS/cAT.EPL", {}}, {"PICS/Cat.epl", {}}, {"PICS/caT.EPL", {}}, {"PICS/CAT.ECG", picture}},
         "PICS/CAT.ECG", PaletteOrigin::Companion, "PICS/Cat.epl", ""},
        {"default in any case", {{"PICS/CAT.ECG", picture}, {"PICS/DEFAULT.EPL", {}}}, "PICS/CAT.ECG",
         PaletteOrigin::DefaultPalette, "PICS/DEFAULT.EPL", ""},
        {"default at the top", {{"CAT.ECG", picture}, {"default.epl", {}}}, "CAT.ECG",
         PaletteOrigin::DefaultPalette, "default.epl", ""},
        {"a default elsewhere is not the folder's", {{"PICS/CAT.ECG", picture}, {"default.epl", {}},
                                                     {"OTHER/CAT.EPL", {}}},
         "PICS/CAT.ECG", PaletteOrigin::None, "", ""},
        {"a picture is no palette", {{"PICS/CAT.ECG", picture}, {"PICS/CAT.EPL", picture}, {"PICS/default.epl", {}}},
         "PICS/CAT.ECG", PaletteOrigin::DefaultPalette, "PICS/default.epl", ""},
        {"Shift-JIS folder", {{kanjiFolder + "/CAT.ECG", picture}, {kanjiFolder + "/default.epl", {}}},
         kanjiFolder + "/CAT.ECG", PaletteOrigin::DefaultPalette, kanjiFolder + "/default.epl", ""},
        {"a companion cut short is passed over",
         {{"PICS/CAT.ECG", picture}, {"PICS/default.epl", {}}, {"PICS/CAT.EPL", {}, 0, 100000}}, "PICS/CAT.ECG",
         PaletteOrigin::DefaultPalette, "PICS/default.epl", "PICS/CAT.EPL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ZipEntry> entries = c.entries;
        std::map<std::string, std::uint32_t> offsets;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (!entries[i].data.empty()) continue;
            offsets[entries[i].name] = static_cast<std::uint32_t>(i * 100);
            entries[i].data = PaletteOf(offsets[entries[i].name]);
        }
        const Bytes archive = StoredZip(entries);
        MemoryBytes bytes(archive.data(), archive.size());
        std::unique_ptr<Container> container = OpenContainer(bytes);
        ASSERT_TRUE(container);
        ColourTable table;
        std::memset(&table, 0x5A, sizeof table);
        const ColourTable before = table;
        PaletteFound found;
        std::memset(static_cast<void*>(&found), 0x33, sizeof found);
        FindContainerPalette(*container, IndexOf(*container, c.picturePath), table, found);
        EXPECT_EQ(found.origin, c.origin);
        EXPECT_EQ(std::string(found.name), c.used);
        EXPECT_EQ(std::string(found.passedOver), c.passedOver);
        EXPECT_EQ(found.passedOverError != 0, !c.passedOver.empty());
        EXPECT_FALSE(found.besideLinkTarget);
        if (c.used.empty()) {
            EXPECT_TRUE(SameTable(table, before)) << "the table changed with no palette found";
        } else {
            EXPECT_EQ(found.colours, 16u);
            EXPECT_TRUE(SameTable(table, TableOf(offsets.at(c.used))));
        }
    }
}

// On a disk image as in an archive: its names are upper case, the
// picture's own may be any.
TEST(ContainerPaletteTest, FindsAPaletteOnADiskImage) {
    diskfixture::Floppy disk(diskfixture::Boot::FormatX);
    const std::uint16_t pics = disk.AddFolder(diskfixture::kRoot, "PICS");
    disk.AddFile(pics, "cat", "ecg", fixture::Picture(8, 8));
    disk.AddFile(pics, "DEFAULT", "EPL", PaletteOf(300));
    MemoryBytes bytes(disk.bytes().data(), disk.bytes().size());
    std::unique_ptr<Container> container = OpenContainer(bytes);
    ASSERT_TRUE(container);
    ColourTable table{};
    PaletteFound found;
    FindContainerPalette(*container, IndexOf(*container, "PICS/cat.ecg"), table, found);
    EXPECT_EQ(found.origin, PaletteOrigin::DefaultPalette);
    EXPECT_EQ(std::string(found.name), "PICS/DEFAULT.EPL");
    EXPECT_TRUE(SameTable(table, TableOf(300)));
}

}  // namespace
