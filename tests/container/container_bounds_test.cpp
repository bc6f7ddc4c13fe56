// Hostile archives end in a named refusal, not in the memory or time they
// ask for: a path too deep to be any real one, a pass that decompresses
// more than the archive's size allows (skipped entries counted too, where
// skipping means decompressing), an xz stream whose header asks for more
// memory than its decompressor may take. The entries before still read.
// Every archive is made here, small; where a header must lie, it is
// patched by hand.
#include <gtest/gtest.h>

#include <archive.h>
#include <archive_entry.h>

#include <string>

#include "archive_writer.h"
#include "container/archive_reader.h"
#include "container_reading.h"
#include "lzh_fixture.h"
#include "zip_fixture.h"

namespace {

using archivewriter::Filter;
using archivewriter::Format;
using archivewriter::Item;
using containerreading::ByPath;
using containerreading::Bytes;
using containerreading::IndexOf;
using containerreading::ReadThroughSource;

Bytes Pattern(std::size_t count, std::uint8_t seed) {
    Bytes data(count);
    for (std::size_t i = 0; i < count; ++i) data[i] = static_cast<std::uint8_t>(i * 13u + seed + (i >> 8));
    return data;
}

std::string Deep(std::size_t parts) {
    std::string path;
    for (std::size_t i = 0; i < parts; ++i) path += "d/";
    return path + "X.ECG";  // one more part: the file's
}

// A pax tar (names of any length), gzipped: as tar --format=pax writes it.
Bytes PaxTarGz(const std::vector<Item>& items) {
    Bytes out;
    archive* a = archive_write_new();
    int ok = archive_write_set_format_pax_restricted(a);
    ok |= archive_write_add_filter_gzip(a);
    ok |= archive_write_open(a, &out, nullptr, archivewriter::Append, nullptr);
    for (const Item& item : items) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, item.name.c_str());
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_perm(entry, 0644);
        archive_entry_set_size(entry, static_cast<la_int64_t>(item.data.size()));
        ok |= archive_write_header(a, entry);
        if (archive_write_data(a, item.data.data(), item.data.size()) != static_cast<la_ssize_t>(item.data.size()))
            ok = ARCHIVE_FATAL;
        archive_entry_free(entry);
    }
    ok |= archive_write_close(a);
    archive_write_free(a);
    if (ok != ARCHIVE_OK) out.clear();
    return out;
}

std::unique_ptr<Container> Open(const Bytes& bytes, MemoryBytes& source) {
    source = MemoryBytes(bytes.data(), bytes.size());
    return OpenContainer(source);
}

// A path deeper than 255 parts is refused by name, whatever the format;
// at 255 it is a path like any other.
TEST(ArchiveBoundsTest, RefusesPathsTooDeepToBeReal) {
    const Bytes good = Pattern(300, 1);
    struct Case {
        const char* name;
        std::string deep;
        bool pax;  // else a ZIP
        bool refused;
    };
    const Case cases[] = {
        {"a ZIP entry 32,000 folders deep", Deep(32000), false, true},
        {"a pax path 70,000 folders deep", Deep(70000), true, true},
        {"255 parts", Deep(254), false, false},
        {"256 parts", Deep(255), false, true},
        {"256 parts, empty and '.' ones besides", "./" + Deep(255).replace(0, 2, "d//./"), true, true},
        {"255 parts, empty and '.' ones besides", "./" + Deep(254).replace(0, 2, "d//./"), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Item> items = {{"GOOD.ECG", good}, {c.deep, Pattern(100, 2)}};
        const Bytes archive = c.pax ? PaxTarGz(items)
                                    : zipfixture::StoredZip({{"GOOD.ECG", good}, {c.deep, Pattern(100, 2)}});
        ASSERT_FALSE(archive.empty());
        MemoryBytes bytes(nullptr, 0);
        std::unique_ptr<Container> container = Open(archive, bytes);
        ASSERT_TRUE(container);
        ASSERT_EQ(container->Entries().size(), 2u);
        EXPECT_EQ(container->Damage(), "");
        const ContainerEntry& deep = container->Entries()[1];
        EXPECT_EQ(deep.problem, c.refused ? "its name is more than 255 folders deep" : "");
        EXPECT_EQ(container->OpenFile(1) == nullptr, c.refused);
        EXPECT_EQ(ReadThroughSource(*container, IndexOf(*container, "GOOD.ECG")), good);
    }
}

// One pass through the reader as the listing makes it: each entry's data
// read (or left to be skipped), until the end or a stop; the names reached
// and why it stopped ("" at a whole end).
struct Pass {
    std::vector<std::string> reached;
    std::string stop;
};

Pass ReadPass(const Bytes& archive, const ArchiveBounds& bounds, bool readData) {
    MemoryBytes bytes(archive.data(), archive.size());
    ArchiveReader reader(bytes, bounds);
    Pass pass;
    if (!reader.Open()) {
        pass.stop = "no open: " + reader.Refusal();
        return pass;
    }
    std::uint8_t buffer[4096];
    for (;;) {
        archive_entry* entry = nullptr;
        const ArchiveStep step = reader.Next(entry);
        if (step == ArchiveStep::End) return pass;
        if (step == ArchiveStep::Damaged) {
            pass.stop = reader.Error();
            return pass;
        }
        pass.reached.push_back(reader.Name(entry));
        if (!readData) continue;
        long got = 0;
        while ((got = reader.Read(buffer, sizeof buffer)) > 0) {
        }
        if (got < 0) {
            pass.stop = reader.Error();
            return pass;
        }
    }
}

const char* const kWorkRefusal = "the archive expands past";

// The bytes a pass decompresses are bounded, those of entries skipped over
// too where skipping decompresses them (a compressed tar, a 7z's solid
// block); where it does not (a ZIP's entries, each found from its
// directory), a skipped entry costs nothing and the pass goes on.
TEST(ArchiveBoundsTest, BoundsWhatOnePassDecompresses) {
    constexpr std::size_t kBig = 300000;
    const std::vector<Item> items = {{"A.ECG", Pattern(1000, 3)}, {"BIG", Bytes(kBig, 0)}, {"C.ECG", Pattern(10, 4)}};
    struct Case {
        const char* name;
        Format format;
        Filter filter;
        bool skipCosts;  // whether skipping BIG decompresses it
    };
    const Case cases[] = {
        {"tar.gz", Format::Tar, Filter::Gzip, true},   {"tar.bz2", Format::Tar, Filter::Bzip2, true},
        {"tar.xz", Format::Tar, Filter::Xz, true},     {"7z", Format::SevenZip, Filter::None, true},
        {"ZIP", Format::Zip, Filter::None, false},
    };
    const std::vector<std::string> all = {"A.ECG", "BIG", "C.ECG"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes archive = archivewriter::Write(c.format, c.filter, items);
        ASSERT_FALSE(archive.empty());
        ASSERT_LT(archive.size(), kBig / 10);  // the floor decides, not the archive's size
        ArchiveBounds wide;
        wide.workFloor = 2 * kBig;
        wide.workPerByte = 1;
        ArchiveBounds narrow = wide;
        narrow.workFloor = kBig / 2;
        for (const bool readData : {true, false}) {
            SCOPED_TRACE(readData ? "each entry read" : "each entry skipped");
            const Pass within = ReadPass(archive, wide, readData);
            EXPECT_EQ(within.stop, "");
            EXPECT_EQ(within.reached, all);
            const Pass past = ReadPass(archive, narrow, readData);
            if (readData || c.skipCosts) {
                EXPECT_EQ(past.stop.rfind(kWorkRefusal, 0), 0u) << past.stop;
                EXPECT_EQ(past.reached, (std::vector<std::string>{"A.ECG", "BIG"}));
            } else {
                EXPECT_EQ(past.stop, "");
                EXPECT_EQ(past.reached, all);
            }
        }
    }
}

// Where every byte counted is an entry's (a ZIP read whole), the bound
// holds to the byte: the archive's size times the ratio, or the floor,
// whichever is more.
TEST(ArchiveBoundsTest, BoundIsTheFloorOrTheRatioToTheByte) {
    const Bytes archive =
        archivewriter::Write(Format::Zip, Filter::None, {{"A.ECG", Pattern(1000, 5)}, {"B.ECG", Bytes(50000, 0)}});
    ASSERT_FALSE(archive.empty());
    const std::uint64_t total = 51000;
    struct Case {
        const char* name;
        std::uint64_t floor;
        std::uint64_t perByte;
        bool whole;
    };
    const std::uint64_t size = archive.size();
    const Case cases[] = {
        {"the floor, at the total", total, 0, true},
        {"the floor, one short", total - 1, 0, false},
        {"the ratio, at the total", 1, (total + size - 1) / size, true},
        {"the ratio, short", 1, total / size, false},
    };
    ASSERT_NE(total % size, 0u);  // so that the ratio's two cases differ
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ArchiveBounds bounds;
        bounds.workFloor = c.floor;
        bounds.workPerByte = c.perByte;
        const Pass pass = ReadPass(archive, bounds, true);
        EXPECT_EQ(pass.stop.empty(), c.whole) << pass.stop;
        EXPECT_EQ(pass.reached.size(), 2u);
    }
}

// The xz stream's first block header, its LZMA2 dictionary set to
// `dictionaryBits` (the filter's property byte) and its check sum mended.
Bytes WithDictionary(Bytes xz, std::uint8_t dictionaryBits) {
    constexpr std::size_t kBlock = 12;  // after the stream header
    const std::size_t headerSize = (std::size_t{xz.at(kBlock)} + 1) * 4;
    const std::uint8_t flags = xz.at(kBlock + 1);
    std::size_t at = kBlock + 2;
    const auto skipNumber = [&] {
        while (xz.at(at++) & 0x80) {
        }
    };
    if (flags & 0x40) skipNumber();  // compressed size
    if (flags & 0x80) skipNumber();  // uncompressed size
    EXPECT_EQ(flags & 0x03, 0);      // one filter
    EXPECT_EQ(xz.at(at), 0x21);      // LZMA2
    EXPECT_EQ(xz.at(at + 1), 1);     // its one property byte
    xz.at(at + 2) = dictionaryBits;
    const Bytes covered(xz.begin() + kBlock, xz.begin() + static_cast<long>(kBlock + headerSize - 4));
    const std::uint32_t crc = zipfixture::Crc32(covered);
    for (std::size_t i = 0; i < 4; ++i) xz.at(kBlock + headerSize - 4 + i) = static_cast<std::uint8_t>(crc >> (8 * i));
    return xz;
}

// The memory an xz stream's header asks for is held to the bound (128 MiB)
// before it is allocated: a 4 GiB dictionary is refused by name, for the
// archive, not taken for some other file; xz -9's 64 MiB reads.
TEST(ArchiveBoundsTest, RefusesXzAskingForMoreMemoryThanItsBound) {
    const Bytes picture = Pattern(2000, 7);
    const Bytes xz = archivewriter::Write(Format::Tar, Filter::Xz, {{"A.ECG", picture}});
    ASSERT_FALSE(xz.empty());
    struct Case {
        const char* name;
        std::uint8_t bits;
        bool refused;
    };
    const Case cases[] = {
        {"4 GiB", 40, true},
        {"128 MiB, and the decoder's own", 30, true},
        {"64 MiB", 28, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes archive = WithDictionary(xz, c.bits);
        MemoryBytes bytes(nullptr, 0);
        ASSERT_TRUE(IsContainer(bytes = MemoryBytes(archive.data(), archive.size())));
        std::unique_ptr<Container> container = Open(archive, bytes);
        ASSERT_TRUE(container);
        EXPECT_EQ(container->Kind(), ContainerKind::Tar);
        if (c.refused) {
            EXPECT_EQ(container->Damage().rfind("its xz compression needs ", 0), 0u) << container->Damage();
            EXPECT_NE(container->Damage().find("more than the 128 MiB allowed"), std::string::npos);
            EXPECT_TRUE(container->Entries().empty());
        } else {
            EXPECT_EQ(container->Damage(), "");
            ASSERT_EQ(container->Entries().size(), 1u);
            EXPECT_EQ(ReadThroughSource(*container, 0), picture);
        }
    }
}

// An entry the library reads to its end without an error, but shorter
// than its header says: a stored LZH entry whose original size is more
// than the bytes stored (their check sum right), which the library gives
// as far as they go. (A ZIP's the library refuses itself: "ZIP
// uncompressed data is wrong size".) Listed with what it claims and holds,
// never read as a picture cut short; the one beside it reads.
TEST(ArchiveBoundsTest, RefusesAnEntryShorterThanItsHeaderSays) {
    const Bytes good = Pattern(500, 8);
    struct Case {
        const char* name;
        long claimed;
        std::string problem;
    };
    const Case cases[] = {
        {"shorter by 400 bytes", 1000, "it claims 1000 bytes but holds 600"},
        {"shorter by one byte", 601, "it claims 601 bytes but holds 600"},
        {"as long as it says", 600, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes archive =
            lzhfixture::StoredLzh({{"SHORT.ECG", Pattern(600, 9), c.claimed}, {"GOOD.ECG", good}});
        MemoryBytes bytes(nullptr, 0);
        std::unique_ptr<Container> container = Open(archive, bytes);
        ASSERT_TRUE(container);
        EXPECT_EQ(container->Damage(), "");
        const auto listed = ByPath(*container);
        ASSERT_EQ(listed.count("SHORT.ECG"), 1u);
        EXPECT_EQ(listed.at("SHORT.ECG")->problem, c.problem);
        EXPECT_EQ(container->OpenFile(IndexOf(*container, "SHORT.ECG")) == nullptr, !c.problem.empty());
        EXPECT_EQ(ReadThroughSource(*container, IndexOf(*container, "GOOD.ECG")), good);
    }
}

}  // namespace
