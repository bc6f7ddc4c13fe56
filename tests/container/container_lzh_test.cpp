// LZH archives as containers, made by an LZH archiver of Debian's
// (jlha-utils) from files this test writes: Shift-JIS names (in the
// archive as the archiver writes them in a Japanese locale), folders, the
// stored and compressed methods and every header level, and a cut archive.
#include <gtest/gtest.h>

#include <cstdlib>

#include "container_reading.h"
#include "fixture_gtest.h"

namespace {

using containerreading::ByPath;
using containerreading::Bytes;
using containerreading::IndexOf;
using containerreading::ReadThroughSource;

const std::string kKanji = "\x83\x65\x83\x58\x83\x67";    // テスト in Shift-JIS
const std::string kTrailBackslash = "\x83\x5C";             // ソ: its trail byte is '\\'
const std::string kKanjiUtf8 = "\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88";
const std::string kTrailBackslashUtf8 = "\xE3\x82\xBD";

Bytes Compressible(std::size_t count, std::uint8_t seed) {
    Bytes data(count);
    for (std::size_t i = 0; i < count; ++i) data[i] = static_cast<std::uint8_t>((i / 7) % 13 + seed);
    return data;
}

// Bytes that barely compress, so that a cut inside them falls in data.
Bytes Scattered(std::size_t count) {
    Bytes data(count);
    std::uint32_t state = 12345;
    for (std::uint8_t& byte : data) byte = static_cast<std::uint8_t>((state = state * 1103515245u + 12345u) >> 24);
    return data;
}

struct Lzh {
    Bytes archive;
    std::map<std::string, Bytes> files;  // by their path in the archive
};

// The archiver's command `command` (its letters: a, then options) over a
// picture-sized file, a palette in a folder and a small text, named in
// UTF-8 on disk; empty when the archiver cannot be run.
Lzh MakeLzh(const std::string& command) {
    fixture::TempFolder folder;
    Lzh made;
    const Bytes big = Compressible(40000, 1), palette = Scattered(512), text = Compressible(10, 3);
    std::filesystem::create_directory(folder / "SUB");
    fixture::WriteFile(folder / (kKanjiUtf8 + ".ECG"), big);
    fixture::WriteFile(folder / ("SUB/" + kTrailBackslashUtf8 + ".EPL"), palette);
    fixture::WriteFile(folder / "README.TXT", text);
    const std::string line = "cd '" + folder.path() + "' && LC_ALL=ja_JP.UTF-8 timeout 60 jlha " + command +
                             " OUT.LZH '" + kKanjiUtf8 + ".ECG' 'SUB/" + kTrailBackslashUtf8 +
                             ".EPL' README.TXT >/dev/null 2>&1";
    if (std::system(line.c_str()) != 0) {
        ADD_FAILURE() << "jlha " << command << " failed (jlha-utils: scripts/setup installs it)";
        return made;
    }
    made.archive = fixture::ReadFile(folder / "OUT.LZH");
    made.files = {{kKanji + ".ECG", big}, {"SUB/" + kTrailBackslash + ".EPL", palette}, {"README.TXT", text}};
    return made;
}

TEST(LzhArchiveTest, ReadsEveryMethodAndHeaderLevel) {
    struct Case {
        const char* command;
        const char* method;  // as the archive's first header names it
    };
    const Case cases[] = {
        {"a", "-lh5-"},   // header level 2
        {"a1", "-lh5-"},
        {"ao6", "-lh6-"},
        {"ao7", "-lh7-"},
        {"az0", "-lh0-"},  // level 0: folders joined by '\\', as DOS did
        {"az1", "-lh0-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const Lzh lzh = MakeLzh(c.command);
        ASSERT_GT(lzh.archive.size(), 7u);
        EXPECT_EQ(std::string(lzh.archive.begin() + 2, lzh.archive.begin() + 7), c.method);
        MemoryBytes bytes(lzh.archive.data(), lzh.archive.size());
        std::unique_ptr<Container> container = OpenContainer(bytes);
        ASSERT_TRUE(container);
        EXPECT_EQ(container->Kind(), ContainerKind::Lzh);
        EXPECT_EQ(container->Damage(), "");
        const auto listed = ByPath(*container);
        for (const auto& [path, data] : lzh.files) {
            SCOPED_TRACE(path);
            ASSERT_EQ(listed.count(path), 1u);
            EXPECT_EQ(listed.at(path)->problem, "");
            EXPECT_EQ(listed.at(path)->size, data.size());
            EXPECT_EQ(ReadThroughSource(*container, IndexOf(*container, path)), data);
        }
    }
}

// A cut archive: the entry cut names the damage, the one before still reads.
TEST(LzhArchiveTest, TruncatedArchiveKeepsTheEntriesBefore) {
    for (const char* command : {"a", "az0"}) {
        SCOPED_TRACE(command);
        Lzh lzh = MakeLzh(command);
        ASSERT_FALSE(lzh.archive.empty());
        // The palette comes second; the cut falls halfway into its data.
        const std::string method = "-lh";
        auto at = std::search(lzh.archive.begin() + 3, lzh.archive.end(), method.begin(), method.end());
        ASSERT_NE(at, lzh.archive.end());
        const std::size_t start = static_cast<std::size_t>(at - lzh.archive.begin()) - 2;
        const std::uint8_t* header = &lzh.archive[start];
        const std::size_t headerBytes = header[20] == 2 ? std::size_t{header[0]} | std::size_t{header[1]} << 8
                                                        : std::size_t{header[0]} + 2;
        const std::size_t packed = fixture::Le32(header + 7);
        lzh.archive.resize(start + headerBytes + packed / 2);
        MemoryBytes bytes(lzh.archive.data(), lzh.archive.size());
        std::unique_ptr<Container> container = OpenContainer(bytes);
        ASSERT_TRUE(container);
        EXPECT_NE(container->Damage(), "");
        const auto listed = ByPath(*container);
        const std::string first = kKanji + ".ECG";
        ASSERT_EQ(listed.count(first), 1u);
        EXPECT_EQ(ReadThroughSource(*container, IndexOf(*container, first)), lzh.files.at(first));
        EXPECT_EQ(listed.count("README.TXT"), 0u);
        const std::string cut = "SUB/" + kTrailBackslash + ".EPL";
        ASSERT_EQ(listed.count(cut), 1u);
        EXPECT_NE(listed.at(cut)->problem, "");
        EXPECT_NE(container->Damage().find(cut), std::string::npos) << container->Damage();
        EXPECT_EQ(container->OpenFile(IndexOf(*container, cut)), nullptr);
    }
}

}  // namespace
