// The one walk over a container: pictures by their tails with the palette
// the rules give them, whatever order the archive stores them in, read
// from the archive once; refusals, damage and nesting in the walk's words.
#include <gtest/gtest.h>

#include <cstring>

#include "archive_writer.h"
#include "container/container_palette.h"
#include "container/container_walk.h"
#include "container_reading.h"
#include "eel_fixture.h"
#include "zip_fixture.h"

namespace {

using archivewriter::Filter;
using archivewriter::Format;
using archivewriter::Item;
using containerreading::Bytes;

// The archive's bytes, counting how often each is read.
class CountingBytes : public ByteSource {
public:
    explicit CountingBytes(const Bytes& bytes) : bytes_(bytes.data(), bytes.size()), times(bytes.size(), 0) {}
    bool Size(std::uint64_t& size) override { return bytes_.Size(size); }
    std::size_t ReadAt(std::uint64_t offset, std::uint8_t* into, std::size_t count) override {
        const std::size_t got = bytes_.ReadAt(offset, into, count);
        for (std::size_t i = 0; i < got; ++i) ++times[static_cast<std::size_t>(offset) + i];
        return got;
    }
    // The most any byte was read between `from` and `to`.
    unsigned MostReads(std::size_t from, std::size_t to) const {
        unsigned most = 0;
        for (std::size_t i = from; i < to && i < times.size(); ++i) most = std::max(most, times[i]);
        return most;
    }

private:
    MemoryBytes bytes_;
    std::vector<unsigned> times;
};

// Every event as one line, the picture's with its bytes' check and palette.
class Recorder : public WalkVisitor {
public:
    void Picture(const WalkedFile& file, PictureSource& bytes, const WalkedPalette& palette) override {
        std::uint64_t size = 0;
        EXPECT_TRUE(bytes.Size(size));
        Bytes got(static_cast<std::size_t>(size), 0xA5);
        EXPECT_EQ(bytes.ReadAt(0, got.data(), got.size()), got.size());
        pictures[file.path] = got;
        const std::string used = palette.found.origin == PaletteOrigin::None ? "none" : palette.found.name;
        lines.push_back("picture " + file.path + " " + used + " " + std::to_string(palette.found.colours));
    }
    void Refused(const WalkedFile& file, const std::string& reason) override {
        lines.push_back("refused " + file.path + ": " + reason);
    }
    void Damaged(const std::string& reason, unsigned depth, bool atRefused) override {
        lines.push_back("damaged " + std::to_string(depth) + (atRefused ? " at refused: " : ": ") + reason);
    }
    bool Enter(const WalkedFile& file, ContainerKind kind) override {
        lines.push_back("enter " + file.path + " " + ContainerKindText(kind));
        return true;
    }
    void Leave(const WalkedFile& file, ContainerKind) override { lines.push_back("leave " + file.path); }
    void PassedOver(const WalkedFile& file, const std::string& reason) override {
        lines.push_back("passed over " + file.path + ": " + reason);
    }
    void NotPicture(const WalkedFile& file) override { lines.push_back("not a picture " + file.path); }

    std::vector<std::string> lines;
    std::map<std::string, Bytes> pictures;
};

// Pictures whose bytes do not compress alike: each row a different noise.
Bytes NoisyPicture(std::uint16_t width, std::uint16_t height, std::uint32_t seed) {
    Bytes picture = fixture::Picture(width, height);
    std::uint32_t state = seed * 2654435761u + 1;
    for (std::size_t i = 0; i + 32 < picture.size(); ++i) {
        state = state * 1103515245u + 12345u;
        picture[i] = static_cast<std::uint8_t>(state >> 24);
    }
    return picture;
}

Bytes PaletteOf(std::uint32_t colours) {
    return fixture::EelPalette(static_cast<std::uint16_t>(colours), 1, fixture::Words(colours));
}

constexpr std::size_t kLookedAt = 65557 + 16 * 1024;

std::vector<std::string> Walked(Container& container, Recorder& recorder, const WalkLimits& limits = {}) {
    WalkContainer(container, recorder, limits);
    return recorder.lines;
}

struct Order {
    const char* name;
    std::vector<Item> items;
};

// Palettes before their pictures, after them, a default.epl first and
// last: every picture gets the palette the rules give it (16 colours from
// its companion, 8 from default.epl), told in the archive's order when
// the palette came first.
std::vector<Order> Orders() {
    // Each larger than the bytes looked at twice at either end.
    const Bytes a = NoisyPicture(400, 400, 1), b = NoisyPicture(400, 400, 2), c = NoisyPicture(400, 400, 3);
    return {
        {"palettes after", {{"A.ECG", a}, {"A.EPL", PaletteOf(16)}, {"B.ECG", b}, {"B.EPL", PaletteOf(16)},
                            {"C.ECG", c}, {"default.epl", PaletteOf(8)}}},
        {"palettes before", {{"default.epl", PaletteOf(8)}, {"A.EPL", PaletteOf(16)}, {"B.EPL", PaletteOf(16)},
                             {"A.ECG", a}, {"B.ECG", b}, {"C.ECG", c}}},
        {"all palettes last", {{"A.ECG", a}, {"B.ECG", b}, {"C.ECG", c}, {"B.EPL", PaletteOf(16)},
                               {"A.EPL", PaletteOf(16)}, {"default.epl", PaletteOf(8)}}},
    };
}

const std::vector<std::string> kColoured = {"picture A.ECG A.EPL 16", "picture B.ECG B.EPL 16",
                                            "picture C.ECG default.epl 8"};

std::vector<std::string> Sorted(std::vector<std::string> lines) {
    std::sort(lines.begin(), lines.end());
    return lines;
}

TEST(ContainerWalkTest, EveryOrderColoursAsTheRulesSayAndReadsTheArchiveOnce) {
    const struct {
        Format format;
        Filter filter;
    } kinds[] = {{Format::Zip, Filter::None}, {Format::SevenZip, Filter::None}, {Format::Tar, Filter::Gzip},
                 {Format::Tar, Filter::None}};
    for (const auto& kind : kinds) {
        for (const Order& order : Orders()) {
            SCOPED_TRACE(std::string(order.name) + " in format " + std::to_string(static_cast<int>(kind.format)));
            const Bytes archive = archivewriter::Write(kind.format, kind.filter, order.items);
            ASSERT_FALSE(archive.empty());
            CountingBytes bytes(archive);
            std::unique_ptr<Container> container = OpenContainer(bytes);
            ASSERT_NE(container, nullptr);
            Recorder recorder;
            EXPECT_EQ(Sorted(Walked(*container, recorder)), kColoured);
            for (const Item& item : order.items) {
                if (recorder.pictures.count(item.name) != 0) {
                    EXPECT_EQ(recorder.pictures[item.name], item.data);
                }
            }
            // Past the first header's look (the library reads ahead up to
            // 64 KiB) and the look for a ZIP's end in the last 64 KiB, each
            // byte is read once: no picture is read again for a palette
            // that came after it.
            EXPECT_EQ(bytes.MostReads(kLookedAt, archive.size() - kLookedAt), 1u);
        }
    }
}

TEST(ContainerWalkTest, PicturesPastTheHoldingBoundAreReadAgainNotLost) {
    const Order order = Orders()[2];  // every palette last: every picture waits
    const Bytes archive = archivewriter::Write(Format::Zip, Filter::None, order.items);
    MemoryBytes bytes(archive.data(), archive.size());
    std::unique_ptr<Container> container = OpenContainer(bytes);
    ASSERT_NE(container, nullptr);
    WalkLimits limits;
    limits.heldBytes = 170000;  // the first picture alone
    Recorder recorder;
    EXPECT_EQ(Sorted(Walked(*container, recorder, limits)), kColoured);
    for (const Item& item : order.items) {
        if (recorder.pictures.count(item.name) != 0) {
                    EXPECT_EQ(recorder.pictures[item.name], item.data);
                }
    }
}

TEST(ContainerWalkTest, RefusalsAndNestingInTheWalksWords) {
    const Bytes picture = fixture::Picture(4, 4);
    const Bytes innerZip = archivewriter::Write(Format::Zip, Filter::None, {{"IN.ECG", picture}});
    const Bytes innerTar = archivewriter::Write(Format::Tar, Filter::None, {{"DEEP.ZIP", innerZip}});
    const Bytes zip = zipfixture::StoredZip({{"TWICE.ECG", picture},
                                             {"TWICE.ECG", fixture::Picture(2, 2)},
                                             {"NOTES.ECG", Bytes(100, 'x')},
                                             {"readme.txt", Bytes(100, 'y')},
                                             {"SUB/INNER.ZIP", innerZip},
                                             {"OUTER.TAR", innerTar}});
    MemoryBytes bytes(zip.data(), zip.size());
    std::unique_ptr<Container> container = OpenContainer(bytes);
    ASSERT_NE(container, nullptr);
    Recorder recorder;
    EXPECT_EQ(Walked(*container, recorder),
              (std::vector<std::string>{
                  "refused TWICE.ECG: a second entry of this name; only the first is read",
                  "not a picture NOTES.ECG",
                  "enter SUB/INNER.ZIP a ZIP archive",
                  "picture IN.ECG none 0",
                  "leave SUB/INNER.ZIP",
                  "enter OUTER.TAR a tar archive",
                  "passed over DEEP.ZIP: a ZIP archive inside a container inside another; only one level is entered",
                  "leave OUTER.TAR",
                  // With no palette of its own passed, it waits for the end.
                  "picture TWICE.ECG none 0",
              }));
    EXPECT_EQ(recorder.pictures["TWICE.ECG"], picture);
}

TEST(ContainerWalkTest, ACutEntryIsOneLossWithTheDamage) {
    const Bytes picture = NoisyPicture(64, 64, 9);  // 4128 bytes: 9 blocks of a tar
    Bytes archive = archivewriter::Write(Format::Tar, Filter::None, {{"A.ECG", picture}, {"B.ECG", picture}});
    ASSERT_FALSE(archive.empty());
    archive.resize(512 + 9 * 512 + 512 + 1000);  // into B's data
    MemoryBytes bytes(archive.data(), archive.size());
    std::unique_ptr<Container> container = OpenContainer(bytes);
    ASSERT_NE(container, nullptr);
    Recorder recorder;
    const std::vector<std::string> lines = Walked(*container, recorder);
    ASSERT_EQ(lines.size(), 3u) << ::testing::PrintToString(lines);
    EXPECT_EQ(lines[0].rfind("refused B.ECG: ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1], "picture A.ECG none 0");  // waited for a palette to the end
    EXPECT_EQ(lines[2].rfind("damaged 0 at refused: B.ECG: ", 0), 0u) << lines[2];
}

}  // namespace
