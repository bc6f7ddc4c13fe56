// Archives as containers: every format and filter read lists the same
// folders and files and gives their bytes to the decode; names that would
// lead outside are refused; damage, lies and bounds are named for the
// entry they hit while the entries before still read. ZIPs are made here
// (libarchive's writer, or zip_fixture.h for what no archiver writes).
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>

#include "archive_writer.h"
#include "container_reading.h"
#include "decode/ecg_decode.h"
#include "eel_fixture.h"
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
using zipfixture::StoredZip;
using zipfixture::ZipEntry;

const std::string kKanji = "\x83\x65\x83\x58\x83\x67";  // テスト in Shift-JIS
const std::string kTrailBackslash = "\x83\x5C";           // ソ: its trail byte is '\\'

// `count` bytes that differ from offset to offset, and from seed to seed.
Bytes Pattern(std::size_t count, std::uint8_t seed) {
    Bytes data(count);
    for (std::size_t i = 0; i < count; ++i) data[i] = static_cast<std::uint8_t>(i * 31u + seed + (i >> 9));
    return data;
}

std::unique_ptr<Container> Open(const Bytes& bytes, MemoryBytes& source, const ContainerLimits& limits = {}) {
    source = MemoryBytes(bytes.data(), bytes.size());
    return OpenContainer(source, limits);
}

struct FormatCase {
    const char* name;
    Format format;
    Filter filter;
    ContainerKind kind;
};

class ArchiveFormats : public testing::TestWithParam<FormatCase> {};

TEST_P(ArchiveFormats, ListsEveryEntryAndReadsItsBytes) {
    const Bytes picture = fixture::Picture(64, 48);
    const std::vector<Item> items = {
        {"PICS/", {}},
        {"PICS/CAT.ECG", picture},
        {"PICS/OLD/BIG.DAT", Pattern(200000, 3)},  // past every buffer of the reader
        {"EMPTY", {}},
        {"README.TXT", Pattern(100, 4)},
    };
    const Bytes archive = archivewriter::Write(GetParam().format, GetParam().filter, items);
    ASSERT_FALSE(archive.empty());
    MemoryBytes bytes(nullptr, 0);
    std::unique_ptr<Container> container = Open(archive, bytes);
    ASSERT_TRUE(container);
    EXPECT_EQ(container->Kind(), GetParam().kind);
    EXPECT_EQ(container->Damage(), "");
    const auto listed = ByPath(*container);
    ASSERT_EQ(listed.count("PICS"), 1u);
    EXPECT_TRUE(listed.at("PICS")->folder);
    for (const Item& item : items) {
        if (item.name.back() == '/') continue;
        SCOPED_TRACE(item.name);
        ASSERT_EQ(listed.count(item.name), 1u);
        EXPECT_FALSE(listed.at(item.name)->folder);
        EXPECT_EQ(listed.at(item.name)->problem, "");
        EXPECT_EQ(listed.at(item.name)->size, item.data.size());
        EXPECT_EQ(ReadThroughSource(*container, IndexOf(*container, item.name)), item.data);
    }

    // The decode's two passes over the picture inside.
    std::unique_ptr<EntrySource> source = container->OpenFile(IndexOf(*container, "PICS/CAT.ECG"));
    ASSERT_TRUE(source);
    ColourTable fallback{};
    EcgPicture read = ReadEcgPicture(*source, nullptr, fallback);
    ASSERT_EQ(read.status, EcgStatus::Decoded);
    EXPECT_EQ(read.width, 64);
    EXPECT_EQ(read.height, 48);
    Bytes pixels(64 * 48, 0xEE);
    ASSERT_EQ(ReadEcgRows(*source, read, TopDownRows(pixels.data(), 64)), EcgStatus::Decoded);
    EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), picture.begin()));
}

INSTANTIATE_TEST_SUITE_P(
    Formats, ArchiveFormats,
    testing::Values(FormatCase{"Zip", Format::Zip, Filter::None, ContainerKind::Zip},
                    FormatCase{"SevenZip", Format::SevenZip, Filter::None, ContainerKind::SevenZip},
                    FormatCase{"Tar", Format::Tar, Filter::None, ContainerKind::Tar},
                    FormatCase{"TarGzip", Format::Tar, Filter::Gzip, ContainerKind::Tar},
                    FormatCase{"TarBzip2", Format::Tar, Filter::Bzip2, ContainerKind::Tar},
                    FormatCase{"TarXz", Format::Tar, Filter::Xz, ContainerKind::Tar}),
    [](const testing::TestParamInfo<FormatCase>& param) { return std::string(param.param.name); });

// Files asked for in any order, and two sources read in turn, each get
// their own bytes: the one reader goes forward or starts again as needed.
TEST(ArchiveReadingTest, ServesFilesInAnyOrder) {
    std::vector<Item> items;
    for (std::uint8_t i = 0; i < 5; ++i) items.push_back({"F" + std::to_string(i), Pattern(70000 + i * 1000u, i)});
    for (Format format : {Format::Zip, Format::SevenZip}) {
        SCOPED_TRACE(format == Format::Zip ? "zip" : "7z");
        const Bytes archive = archivewriter::Write(format, Filter::None, items);
        MemoryBytes bytes(nullptr, 0);
        std::unique_ptr<Container> container = Open(archive, bytes);
        ASSERT_TRUE(container);
        for (std::size_t i : {4u, 1u, 3u, 0u, 0u, 2u}) {
            EXPECT_EQ(ReadThroughSource(*container, IndexOf(*container, items[i].name)), items[i].data) << i;
        }
        std::unique_ptr<EntrySource> a = container->OpenFile(IndexOf(*container, "F1"));
        std::unique_ptr<EntrySource> b = container->OpenFile(IndexOf(*container, "F3"));
        std::uint8_t piece[1000];
        for (std::uint64_t offset : {0u, 60000u, 5000u}) {
            for (const auto& [source, item] : {std::pair{a.get(), &items[1]}, std::pair{b.get(), &items[3]}}) {
                std::memset(piece, 0x11, sizeof piece);
                ASSERT_EQ(source->ReadAt(offset, piece, sizeof piece), sizeof piece);
                EXPECT_TRUE(std::equal(piece, piece + sizeof piece, item->data.begin() + static_cast<long>(offset)));
            }
        }
    }
}

// Names are the archive's bytes, '/' between parts, "" and "." dropped;
// one leading outside is refused by name, never listed as a safe path.
TEST(ArchiveNameTest, MakesNamesSafeOrRefusesThem) {
    struct Case {
        std::string stored;
        std::string listed;  // the path, or the raw name for a refused one
        bool refused;
    };
    const Case cases[] = {
        {"../x.ECG", "../x.ECG", true},
        {"/abs.ECG", "/abs.ECG", true},
        {"C:x.ECG", "C:x.ECG", true},
        {"z:/x.ECG", "z:/x.ECG", true},
        {"A/C:x.ECG", "A/C:x.ECG", true},
        {"A/../../x.ECG", "A/../../x.ECG", true},
        {"A/..", "A/..", true},
        {"./B/./C.ECG", "B/C.ECG", false},
        {"D//E.ECG", "D/E.ECG", false},
        {"F/..G.ECG", "F/..G.ECG", false},
        {"1:x.ECG", "1:x.ECG", false},
        {"\x83/../x.ECG", "\x83/../x.ECG", true},  // '/' is no Shift-JIS trail byte
        // ... nor a '\\' the library turned into '/' here, where it keeps
        // the bytes: a folder in code page 437 ending in é (0x82) stays one.
        {"R\x82sum\x82/x.ECG", "R\x82sum\x82/x.ECG", false},
        {kKanji + "/" + kTrailBackslash + ".ECG", kKanji + "/" + kTrailBackslash + ".ECG", false},
        // A DOS archiver's separator, unless it is a Shift-JIS trail byte.
        {"DOS\\PATH.ECG", "DOS/PATH.ECG", false},
        {"..\\x.ECG", "../x.ECG", true},
        {"..\\" + kKanji + ".ECG", "..\\" + kKanji + ".ECG", true},
        {kKanji + "\\B.ECG", kKanji + "/B.ECG", false},
        {kTrailBackslash + "\\" + kTrailBackslash + ".ECG", kTrailBackslash + "/" + kTrailBackslash + ".ECG", false},
        {"\\abs.ECG", "/abs.ECG", true},
        // A UTF-8 name has no Shift-JIS pairs: あ ends in 0x82, a first byte.
        {"D/\xE3\x81\x82\\B.ECG", "D/\xE3\x81\x82/B.ECG", false},
    };
    std::vector<ZipEntry> entries;
    for (const Case& c : cases) entries.push_back({c.stored, Pattern(40, 1)});
    const Bytes archive = StoredZip(entries);
    MemoryBytes bytes(nullptr, 0);
    std::unique_ptr<Container> container = Open(archive, bytes);
    ASSERT_TRUE(container);
    ASSERT_EQ(container->Entries().size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const ContainerEntry& entry = container->Entries()[i];
        SCOPED_TRACE(cases[i].stored);
        EXPECT_EQ(entry.path, cases[i].listed);
        EXPECT_EQ(entry.problem, cases[i].refused ? "its name leads outside the archive" : "");
        EXPECT_EQ(container->OpenFile(i) == nullptr, cases[i].refused);
    }
}

// Shift-JIS and UTF-8 names come out as stored, whatever the locale the
// program runs in (the converter sets the user's); a Shift-JIS trail byte
// '\\' is never taken for a DOS separator.
TEST(ArchiveNameTest, NamesStayRawBytesInAnyLocale) {
    const std::string utf8 = "\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88.ECG";  // テスト.ECG
    const Bytes archive = StoredZip({{kKanji + ".ECG", Pattern(40, 1)},
                                     {kTrailBackslash + "/A.ECG", Pattern(40, 2)},
                                     {kTrailBackslash + ".ECG", Pattern(40, 4)},
                                     {utf8, Pattern(40, 3), zipfixture::kUtf8Name}});
    const std::string before = std::setlocale(LC_ALL, nullptr);
    for (const char* locale : {"C", "C.UTF-8", "ja_JP.UTF-8"}) {
        if (!std::setlocale(LC_ALL, locale)) {
            ADD_FAILURE() << "locale " << locale << " is missing (scripts/setup makes it)";
            continue;
        }
        SCOPED_TRACE(locale);
        MemoryBytes bytes(nullptr, 0);
        std::unique_ptr<Container> container = Open(archive, bytes);
        ASSERT_TRUE(container);
        ASSERT_EQ(container->Entries().size(), 4u);
        EXPECT_EQ(container->Entries()[0].path, kKanji + ".ECG");
        EXPECT_EQ(container->Entries()[1].path, kTrailBackslash + "/A.ECG");
        EXPECT_EQ(container->Entries()[2].path, kTrailBackslash + ".ECG");
        EXPECT_EQ(container->Entries()[3].path, utf8);
    }
    std::setlocale(LC_ALL, before.c_str());
}

// A cut archive names what it cut; the entries before it still read.
TEST(ArchiveDamageTest, TruncatedZipKeepsTheEntriesBefore) {
    const Bytes first = Pattern(3000, 1);
    const Bytes second = Pattern(5000, 2);
    Bytes archive = StoredZip({{"FIRST.ECG", first}, {"SECOND.ECG", second}, {"THIRD.ECG", Pattern(4000, 3)}});
    archive.resize(30 + 9 + 3000 + 30 + 10 + 5000 + 30 + 9 + 1000);  // 1000 bytes into the third's data
    MemoryBytes bytes(nullptr, 0);
    std::unique_ptr<Container> container = Open(archive, bytes);
    ASSERT_TRUE(container);
    EXPECT_EQ(container->Kind(), ContainerKind::Zip);
    const auto listed = ByPath(*container);
    ASSERT_EQ(listed.count("THIRD.ECG"), 1u);
    EXPECT_NE(listed.at("THIRD.ECG")->problem, "");
    EXPECT_NE(container->Damage().find("THIRD.ECG"), std::string::npos) << container->Damage();
    EXPECT_EQ(container->OpenFile(IndexOf(*container, "THIRD.ECG")), nullptr);
    EXPECT_EQ(ReadThroughSource(*container, IndexOf(*container, "FIRST.ECG")), first);
    EXPECT_EQ(ReadThroughSource(*container, IndexOf(*container, "SECOND.ECG")), second);
}

// An archive cut shorter than the library reads ahead fails as it is
// opened: known by its first bytes, it is still that archive, damaged,
// with a reason (a 7z's where the library gives none); never taken for
// some other file.
TEST(ArchiveDamageTest, CutBeforeItsFirstHeaderIsStillTheArchive) {
    const std::vector<Item> items = {{"CAT.ECG", Pattern(6000, 4)}};
    struct Case {
        const char* name;
        Bytes whole;
        ContainerKind kind;
        std::size_t signature;  // the bytes that make it plainly this form
    };
    const Case cases[] = {
        {"tar.gz", archivewriter::Write(Format::Tar, Filter::Gzip, items), ContainerKind::Tar, 3},
        {"tar.bz2", archivewriter::Write(Format::Tar, Filter::Bzip2, items), ContainerKind::Tar, 4},
        {"tar.xz", archivewriter::Write(Format::Tar, Filter::Xz, items), ContainerKind::Tar, 6},
        {"ZIP", archivewriter::Write(Format::Zip, Filter::None, items), ContainerKind::Zip, 4},
        {"7z", archivewriter::Write(Format::SevenZip, Filter::None, items), ContainerKind::SevenZip, 6},
        {"LZH", lzhfixture::StoredLzh({{"CAT.ECG", Pattern(6000, 4)}}), ContainerKind::Lzh, 7},
    };
    for (const Case& c : cases) {
        for (const std::size_t length : {c.signature, c.signature + 5, std::size_t{40}, std::size_t{300}}) {
            SCOPED_TRACE(std::string(c.name) + " cut at " + std::to_string(length));
            ASSERT_LT(length, c.whole.size());
            const Bytes cut(c.whole.begin(), c.whole.begin() + static_cast<long>(length));
            MemoryBytes bytes(nullptr, 0);
            std::unique_ptr<Container> container = Open(cut, bytes);
            ASSERT_TRUE(container);
            EXPECT_EQ(container->Kind(), c.kind);
            EXPECT_NE(container->Damage(), "");
            EXPECT_EQ(container->Damage().find("the archive cannot be read"), std::string::npos) << container->Damage();
        }
        // One byte short of its signature, it is no archive.
        SCOPED_TRACE(std::string(c.name) + " short of its signature");
        const Bytes head(c.whole.begin(), c.whole.begin() + static_cast<long>(c.signature - 1));
        MemoryBytes bytes(nullptr, 0);
        EXPECT_EQ(Open(head, bytes), nullptr);
    }
}

// An entry claiming more bytes than the archive has, one expanding past
// the bound (at the bound it still reads), and an encrypted one: each is
// listed with its problem and never opened; the one beside it reads.
TEST(ArchiveDamageTest, RefusesEntriesItCannotTrust) {
    struct Case {
        const char* name;
        Bytes archive;
        std::uint64_t bound;
        std::string problem;  // "" for none; "*" for any
    };
    const Bytes good = Pattern(500, 9);
    const Case cases[] = {
        {"claims more than it holds", StoredZip({{"GOOD.ECG", good}, {"VICTIM.ECG", Pattern(600, 1), 0, 100000}}),
         1000, "*"},
        {"past the bound", StoredZip({{"GOOD.ECG", good}, {"VICTIM.ECG", Pattern(1001, 1)}}), 1000,
         "it expands past the bound of any picture"},
        {"at the bound", StoredZip({{"GOOD.ECG", good}, {"VICTIM.ECG", Pattern(1000, 1)}}), 1000, ""},
        {"deflated past the bound",
         archivewriter::Write(Format::Zip, Filter::None, {{"GOOD.ECG", good}, {"VICTIM.ECG", Bytes(300000, 0)}}),
         200000, "it expands past the bound of any picture"},
        {"encrypted",
         StoredZip({{"GOOD.ECG", good}, {"VICTIM.ECG", Pattern(600, 1), zipfixture::kEncrypted}}), 1000,
         "encrypted; not read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryBytes bytes(nullptr, 0);
        ContainerLimits limits;
        limits.entryBytes = c.bound;
        std::unique_ptr<Container> container = Open(c.archive, bytes, limits);
        ASSERT_TRUE(container);
        const auto listed = ByPath(*container);
        ASSERT_EQ(listed.count("VICTIM.ECG"), 1u);
        const std::string& problem = listed.at("VICTIM.ECG")->problem;
        if (c.problem == "*") {
            EXPECT_NE(problem, "");
        } else {
            EXPECT_EQ(problem, c.problem);
        }
        EXPECT_EQ(container->OpenFile(IndexOf(*container, "VICTIM.ECG")) == nullptr, !problem.empty());
        EXPECT_LE(listed.at("VICTIM.ECG")->size, c.bound);
        EXPECT_EQ(ReadThroughSource(*container, IndexOf(*container, "GOOD.ECG")), good);
    }
}

// What no archive read here is, is no container: the caller may still
// take it for a picture, and a picture it is when its tail says so.
TEST(ArchiveOpenTest, OpensOnlyTheFormatsItReads) {
    const Bytes zip = StoredZip({{"A.ECG", Pattern(100, 1)}});
    Bytes zipPicture = fixture::Concat(zip, fixture::TailBytes({10, 10, "EEL ", ".ECG"}));
    struct Case {
        const char* name;
        Bytes bytes;
        bool container;
    };
    Bytes gzipText;
    {
        archive* a = archive_write_new();
        archive_write_set_format_raw(a);
        archive_write_add_filter_gzip(a);
        archive_write_open(a, &gzipText, nullptr, archivewriter::Append, nullptr);
        archive_entry* e = archive_entry_new();
        archive_entry_set_filetype(e, AE_IFREG);
        archive_entry_set_size(e, 11);
        archive_write_header(a, e);
        archive_write_data(a, "plain text\n", 11);
        archive_entry_free(e);
        archive_write_free(a);
    }
    const Case cases[] = {
        {"a ZIP", zip, true},
        {"a ZIP that is a picture too", zipPicture, false},
        {"text", Bytes(5000, 'a'), false},
        {"zeroes, an empty tar to the library", Bytes(10240, 0), false},
        {"gzipped text", gzipText, false},
        {"an empty ZIP", StoredZip({}), true},
        {"a ZIP after a program (self-extracting)", fixture::Concat(Bytes(3000, 'x'), zip), true},
        {"a tar", archivewriter::Write(Format::Tar, Filter::None, {{"A.ECG", Pattern(10, 1)}}), true},
        {"a 7z", archivewriter::Write(Format::SevenZip, Filter::None, {{"A.ECG", Pattern(10, 1)}}), true},
        {"an LZH", lzhfixture::StoredLzh({{"A.ECG", Pattern(10, 1)}}), true},
        {"empty", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryBytes bytes(nullptr, 0);
        EXPECT_EQ(Open(c.bytes, bytes) != nullptr, c.container);
    }
}

}  // namespace
