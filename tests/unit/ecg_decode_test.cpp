// The one decode under every host, checked against the independent model
// (eel_model.h): rows into any layout, from a file or from memory, what it
// says about the palette, the bytes and the reasons, and many decodes at
// once on several threads.
#include "decode/ecg_decode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "decode/file_source.h"
#include "decode/memory_source.h"
#include "eel_model.h"
#include "fixture_gtest.h"

namespace {

using fixture::Bytes;

constexpr std::uint8_t kUntouched = 0xA5;  // what the caller's memory held before

// A picture decoded into memory laid out as `layout` describes, with every
// byte set to kUntouched first, as a caller's memory may be.
struct Laid {
    // The status in here decides whether the other fields mean anything: on a refusal
    // DecodeLaidOut leaves them at their defaults.
    EcgPicture picture;
    // Holds stride * height + 1 bytes after a decode and is empty after a refusal. The last byte
    // belongs to no row and serves as a guard.
    Bytes memory;
    // Bytes from one row's start to the next, the picture's width plus the padding asked for.
    std::size_t stride = 0;
    bool bottomUp = false;
};

// Decodes in the two steps a caller must take: ReadEcgPicture first, because the memory can only
// be sized once width and height are known, then ReadEcgRows into that memory. The same source
// serves both steps. A null name means no palette is looked for.
Laid DecodeLaidOut(PictureSource& source, const char* name, std::size_t padding, bool bottomUp) {
    Laid laid;
    laid.bottomUp = bottomUp;
    laid.picture = ReadEcgPicture(source, name, GreyRampTable());
    // Callers must check the status before calling FirstDifference, which takes the last byte of
    // memory and so needs it not to be empty.
    if (laid.picture.status != EcgStatus::Decoded) return laid;
    // Width 5 with padding 3 gives a stride of 8, so bytes 5 to 7 of each row must come back
    // unwritten.
    laid.stride = laid.picture.width + padding;
    // The extra byte also keeps the vector from being empty for pictures without pixels: 7 x 0
    // still allocates one byte, so data() and back() stay valid.
    laid.memory.assign(laid.stride * laid.picture.height + 1, kUntouched);  // one byte past the rows
    const RowLayout rows = bottomUp ? BottomUpRows(laid.memory.data(), laid.stride, laid.picture.height)
                                    : TopDownRows(laid.memory.data(), laid.stride);
    ReadEcgRows(source, laid.picture, rows);
    return laid;
}

// The first way the memory differs from the file's pixels as the model
// reads them: each row gets the file's bytes from its start, the tail's
// included, index 0 past the end, and nothing beyond the width is touched.
std::string FirstDifference(const Laid& laid, const Bytes& file) {
    // Walks the file's rows in order and compares the whole stride of each, padding included, so a
    // stray write is found as surely as a wrong pixel. Stops at the first mismatch to keep the
    // message short.
    const std::uint16_t width = laid.picture.width;
    const std::uint16_t height = laid.picture.height;
    for (std::uint32_t y = 0; y < height; ++y) {
        // Bottom-up memory holds the file's first row last: with height 3, rows 0, 1 and 2 lie in
        // memory rows 2, 1 and 0. Since y stays below height, the subtraction cannot wrap.
        const std::size_t memoryRow = laid.bottomUp ? height - 1u - y : y;
        const std::uint8_t* row = laid.memory.data() + memoryRow * laid.stride;
        const std::size_t delivered = model::DeliveredBytes(file, width, y);
        for (std::size_t x = 0; x < laid.stride; ++x) {
            // The width is tested first, so padding is expected untouched even in a row the file
            // fills. With width 5, stride 8 and 2 bytes delivered, x 0 and 1 come from the file, 2
            // to 4 are 0 and 5 to 7 keep kUntouched. Pixels start at the file's first byte, so row
            // y begins at y * width.
            const std::uint8_t expected = x >= width ? kUntouched : x < delivered ? file[std::size_t{y} * width + x] : 0;
            if (row[x] != expected) {
                return "row " + std::to_string(y) + " byte " + std::to_string(x) + ": " + std::to_string(row[x]) +
                       ", expected " + std::to_string(expected);
            }
        }
    }
    if (laid.memory.back() != kUntouched) return "the byte past the rows was written";
    // An empty string means no difference, which lets the test print the mismatch itself when the
    // comparison fails.
    return "";
}

// Crosses ten pictures with two paddings, two directions and two sources, 80 decodes in all. The
// sizes include no rows, no columns and files holding fewer rows than they announce.
TEST(EcgDecode, FillsRowsInTheLayoutAskedForFromFileAndMemoryAlike) {
    fixture::TempFolder folder;
    const struct {
        std::uint16_t width, height;
        long rows;  // rows of pixels in the file; -1 for all
    } pictures[] = {{5, 3, -1}, {1, 1, -1}, {4, 2, -1}, {7, 0, -1}, {0, 4, -1}, {300, 200, -1},
                    {4, 5, 3},  {4, 5, 0},  {6, 8, 2}, {16, 4, 4}};
    for (const auto& p : pictures) {
        const Bytes file = fixture::Picture(p.width, p.height, p.rows);
        const std::string path = folder / "P.ECG";
        fixture::WriteFile(path, file);
        for (const std::size_t padding : {std::size_t{0}, std::size_t{3}}) {
            for (const bool bottomUp : {false, true}) {
                SCOPED_TRACE(std::to_string(p.width) + " x " + std::to_string(p.height) + ", " +
                             std::to_string(p.rows) + " rows, padding " + std::to_string(padding) +
                             (bottomUp ? ", bottom-up" : ", top-down"));
                NamedFileSource named(path.c_str());
                MemorySource memory(file.data(), file.size());
                // The casts give both pointers the base type, without which the braced list has no
                // single element type to loop over.
                for (PictureSource* source : {static_cast<PictureSource*>(&named), static_cast<PictureSource*>(&memory)}) {
                    const Laid laid = DecodeLaidOut(*source, nullptr, padding, bottomUp);
                    // Has to be an ASSERT: going on after a refusal would hand FirstDifference an
                    // empty memory.
                    ASSERT_EQ(laid.picture.status, EcgStatus::Decoded);
                    EXPECT_EQ(laid.picture.width, p.width);
                    EXPECT_EQ(laid.picture.height, p.height);
                    EXPECT_EQ(FirstDifference(laid, file), "");
                    // The count must be of bytes the file really supplied, so rows filled with
                    // index 0 past its end add nothing, and neither does padding.
                    std::uint64_t delivered = 0;
                    for (std::uint32_t y = 0; y < p.height; ++y) delivered += model::DeliveredBytes(file, p.width, y);
                    EXPECT_EQ(laid.picture.bytesRead, delivered);
                }
            }
        }
    }
}

// Separates files that open but are not pictures, which carry no system error, from names that
// cannot be opened, which carry the errno value.
TEST(EcgDecode, SaysWhyAnythingButAPictureIsRefused) {
    fixture::TempFolder folder;
    fixture::WriteFile(folder / "A.BMP", Bytes{'B', 'M', 0, 0, 0, 0, 0, 0});
    // A well-formed palette, so being a valid file of a related kind must not be enough to pass as
    // a picture.
    fixture::WriteFile(folder / "A.EPL", fixture::EelPalette(16, 16, fixture::Words(256)));
    fixture::WriteFile(folder / "SHORT.ECG", Bytes(31, 0));
    // A directory with a picture's extension must be refused when it is opened, with EISDIR, and
    // not later as a file of the wrong kind.
    std::filesystem::create_directory(folder / "DIR.ECG");
    const struct {
        const char* name;
        EcgStatus status;
        int error;
    } cases[] = {
        {"A.BMP", EcgStatus::NotEcg, 0},         {"A.EPL", EcgStatus::NotEcg, 0},
        {"SHORT.ECG", EcgStatus::NotEcg, 0},     {"missing.ECG", EcgStatus::CannotOpen, ENOENT},
        {"DIR.ECG", EcgStatus::CannotOpen, EISDIR},
    };
    for (const auto& c : cases) {
        const std::string path = folder / c.name;
        NamedFileSource file(path.c_str());
        const EcgPicture picture = ReadEcgPicture(file, path.c_str(), GreyRampTable());
        EXPECT_EQ(picture.status, c.status) << c.name;
        EXPECT_EQ(picture.systemError, c.error) << c.name;
    }
    // The same 31 bytes as SHORT.ECG, so the length rule is seen to hold without a file system.
    const Bytes shortBytes(31, 0);
    MemorySource memory(shortBytes.data(), shortBytes.size());
    EXPECT_EQ(ReadEcgPicture(memory, nullptr, GreyRampTable()).status, EcgStatus::NotEcg);
}

// The steps build on each other: the folder first holds no palette, then default.epl, then a
// companion as well. Each later palette has to win while the earlier one is still there.
TEST(EcgDecode, ColoursFromThePaletteFoundElseTheCallersFallback) {
    fixture::TempFolder folder;
    const std::string path = folder / "CAT.ECG";
    fixture::WriteFile(path, fixture::Picture(4, 5));
    // Opens the picture afresh for each call, so only the name passed and the files now in the
    // folder can change the colours.
    const auto colours = [&](const char* name) {
        NamedFileSource file(path.c_str());
        return ReadEcgPicture(file, name, GreyRampTable());
    };

    // No palette beside it, or no name to look for one by: the fallback.
    EcgPicture none = colours(path.c_str());
    EXPECT_EQ(none.palette.origin, PaletteOrigin::None);
    EXPECT_STREQ(none.palette.name, "");
    EXPECT_TRUE(model::SameTable(none.colours, GreyRampTable()));

    // 512 bytes of 0xFF are 256 words of 0xFFFF, all white, which cannot be mistaken for the grey
    // ramp.
    fixture::WriteFile(folder / "default.epl", Bytes(512, 0xFF));
    const EcgPicture fallback = colours(path.c_str());
    EXPECT_EQ(fallback.palette.origin, PaletteOrigin::DefaultPalette);
    EXPECT_EQ(fallback.palette.name, folder / "default.epl");
    EXPECT_TRUE(model::SameTable(fallback.colours, *model::PaletteOf(Bytes(512, 0xFF))));
    // default.epl now lies beside the picture, yet a null name still gives the fallback: the
    // search goes by the name argument, not by the path the source was opened with.
    EXPECT_TRUE(model::SameTable(colours(nullptr).colours, GreyRampTable()));

    // The companion is found in another letter case, and comes first.
    const std::vector<std::uint16_t> words = fixture::Words(256, 7);
    fixture::WriteFile(folder / "cat.epl", fixture::EelPalette(16, 16, words));
    const EcgPicture companion = colours(path.c_str());
    EXPECT_EQ(companion.palette.origin, PaletteOrigin::Companion);
    // The name reported is the one on disk, in lower case, not one built from CAT.ECG.
    EXPECT_EQ(companion.palette.name, folder / "cat.epl");
    EXPECT_TRUE(model::SameTable(companion.colours, model::TableOfWords(words)));
}

// Deletes the file between the two steps. ENOENT from the second shows that a NamedFileSource goes
// back to the name for the rows, so a caller must expect ReadEcgRows to fail after a successful
// ReadEcgPicture.
TEST(EcgDecode, RowsGoneSinceTheTailLeaveTheMemoryUntouched) {
    fixture::TempFolder folder;
    const std::string path = folder / "GONE.ECG";
    fixture::WriteFile(path, fixture::Picture(8, 8));
    NamedFileSource file(path.c_str());
    EcgPicture picture = ReadEcgPicture(file, nullptr, GreyRampTable());
    ASSERT_EQ(picture.status, EcgStatus::Decoded);
    std::remove(path.c_str());
    Bytes memory(64, kUntouched);
    EXPECT_EQ(ReadEcgRows(file, picture, TopDownRows(memory.data(), 8)), EcgStatus::PictureGone);
    // ReadEcgRows records the reason in the picture it was given, which is why that picture is not
    // const.
    EXPECT_EQ(picture.systemError, ENOENT);
    EXPECT_EQ(memory, Bytes(64, kUntouched));
}

TEST(EcgDecode, RowsNarrowerThanThePictureAreRefusedUntouched) {
    const Bytes file = fixture::Picture(8, 2);
    MemorySource memory(file.data(), file.size());
    EcgPicture picture = ReadEcgPicture(memory, nullptr, GreyRampTable());
    ASSERT_EQ(picture.status, EcgStatus::Decoded);
    Bytes rows(16, kUntouched);
    RowLayout narrow = TopDownRows(rows.data(), 8);
    // The buffer really has 8 bytes for each row; only the stated room of 7 is too small for a
    // width of 8, so the refusal must come from that field.
    narrow.room = 7;
    EXPECT_EQ(ReadEcgRows(memory, picture, narrow), EcgStatus::NoRoom);
    EXPECT_EQ(rows, Bytes(16, kUntouched));
    // A refusal for lack of room spoils neither the picture nor the source: the same pair decodes
    // once the layout is wide enough.
    EXPECT_EQ(ReadEcgRows(memory, picture, TopDownRows(rows.data(), 8)), EcgStatus::Decoded);
    EXPECT_EQ(rows, Bytes(file.begin(), file.begin() + 16));
}

// A sink that writes each row it is handed into a top-down picture, with
// the room it lends filled with kUntouched first, and counts the calls.
class RecordingSink : public RowSink {
public:
    RecordingSink(std::size_t width) : room_(width + 1, kUntouched) {}

    std::uint8_t* RowRoom() override {
        std::fill(room_.begin(), room_.end(), kUntouched);
        return room_.data();
    }
    void TakeRow(const std::uint8_t* indices, std::size_t delivered) override {
        rows.insert(rows.end(), indices, indices + room_.size() - 1);
        delivers.push_back(delivered);
        ++takeRowCalls;
        if (room_.back() != kUntouched) roomOverrun = true;
    }
    void TakeBlankRows(std::uint32_t count) override {
        blankRows += count;
        ++blankCalls;
    }

    Bytes rows;  // the rows handed over, without the blank ones
    std::vector<std::size_t> delivers;  // how many bytes of each came from the source
    std::uint64_t blankRows = 0;
    int takeRowCalls = 0, blankCalls = 0;
    bool roomOverrun = false;

private:
    Bytes room_;
};

// Through a sink the rows are those of the layout, and once the bytes run
// out the rest comes in one call: a tail alone that claims 65535 x 65535
// costs one call, not 65535 rows.
TEST(EcgDecode, HandsRowsToASinkAsTheLayoutGetsThem) {
    struct Case {
        const char* what;
        Bytes file;
        int rowCalls, blankCalls;
    } cases[] = {
        {"whole", fixture::Picture(5, 3), 3, 0},
        {"cut inside a row", fixture::Picture(40, 30, 12), 13, 1},
        {"cut at a row's end", fixture::Picture(32, 4, 3), 4, 0},
        {"one row", fixture::Picture(300, 1), 1, 0},
        {"0 wide", fixture::TailBytes({0, 9, "EEL ", ".ECG"}), 0, 1},
        {"0 tall", fixture::TailBytes({9, 0, "EEL ", ".ECG"}), 0, 0},
        {"a tail alone of 65535 x 65535", fixture::TailBytes({65535, 65535, "EEL ", ".ECG"}), 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemorySource memory(c.file.data(), c.file.size());
        EcgPicture picture = ReadEcgPicture(memory, nullptr, GreyRampTable());
        ASSERT_EQ(picture.status, EcgStatus::Decoded);
        RecordingSink sink(picture.width);
        ASSERT_EQ(ReadEcgRows(memory, picture, sink), EcgStatus::Decoded);
        EXPECT_EQ(sink.takeRowCalls, c.rowCalls);
        EXPECT_EQ(sink.blankCalls, c.blankCalls);
        EXPECT_FALSE(sink.roomOverrun);
        for (std::size_t y = 0; y < sink.delivers.size(); ++y)
            EXPECT_EQ(sink.delivers[y], model::DeliveredBytes(c.file, picture.width, static_cast<std::uint32_t>(y))) << "row " << y;
        EXPECT_EQ(picture.bytesRead, std::min<std::uint64_t>(c.file.size(), PixelCount(picture)));
        ASSERT_EQ(sink.rows.size() + sink.blankRows * picture.width, PixelCount(picture));
        if (PixelCount(picture) > 1u << 20) continue;  // the layout's copy would be 4 GiB
        Laid laid;
        laid.picture = picture;
        laid.stride = picture.width;
        laid.memory = sink.rows;
        laid.memory.resize(laid.memory.size() + sink.blankRows * picture.width, 0);
        laid.memory.push_back(kUntouched);
        EXPECT_EQ(FirstDifference(laid, c.file), "");
    }
}

// Viewers decode many pictures at once. Each thread decodes every picture,
// each with a palette of its own, and must get what one decode alone gets;
// under ThreadSanitizer any state the decodes share is a reported race.
TEST(EcgDecode, ManyPicturesOnSeveralThreadsAtOnceDecodeAsAlone) {
    fixture::TempFolder folder;
    constexpr int kPictures = 12;
    std::vector<std::string> paths;
    for (int i = 0; i < kPictures; ++i) {
        const std::string stem = folder / ("P" + std::to_string(i));
        const auto width = static_cast<std::uint16_t>(20 + 3 * i);
        const auto height = static_cast<std::uint16_t>(10 + i);
        // Every third picture holds only half its rows, so short files are decoded concurrently
        // too. For i = 3 the height is 13 and 6 rows are written.
        fixture::WriteFile(stem + ".ECG", fixture::Picture(width, height, i % 3 == 0 ? height / 2 : -1));
        // Palettes of different sizes, so one read with another's size shows.
        const auto entries = static_cast<std::uint16_t>(1 + i * 20);
        fixture::WriteFile(stem + ".EPL", fixture::EelPalette(entries, 1, fixture::Words(entries, static_cast<std::uint32_t>(i))));
        paths.push_back(stem + ".ECG");
    }
    // Each call makes its own sources and buffers and only reads paths, so the test itself adds no
    // shared writes that could hide or imitate a race in the decoder.
    const auto decodeAll = [&paths] {
        std::vector<Laid> decoded;
        for (const std::string& path : paths) {
            NamedFileSource file(path.c_str());
            decoded.push_back(DecodeLaidOut(file, path.c_str(), 1, false));
        }
        return decoded;
    };
    const std::vector<Laid> alone = decodeAll();
    for (int i = 0; i < kPictures; ++i) {
        const auto entries = static_cast<std::uint32_t>(1 + i * 20);
        // Checks the single-threaded result against the model first. Were every picture to fall
        // back to grey, the comparison between threads would still agree and prove nothing about
        // palettes.
        ASSERT_TRUE(model::SameTable(alone[i].picture.colours,
                                     *model::PaletteOf(fixture::EelPalette(static_cast<std::uint16_t>(entries), 1,
                                                                           fixture::Words(entries, static_cast<std::uint32_t>(i))))))
            << paths[i];
    }

    constexpr int kThreads = 6;
    // Sized before any thread starts, so each one assigns to its own element and the outer vector
    // never reallocates under them.
    std::vector<std::vector<Laid>> together(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The index is captured by value because the loop goes on changing t while the thread
        // runs.
        threads.emplace_back([&together, &decodeAll, t] {
            for (int round = 0; round < 4; ++round) together[t] = decodeAll();
        });
    }
    // Nothing may read together until every thread is joined; the checks below rely on this.
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kPictures; ++i) {
            SCOPED_TRACE("thread " + std::to_string(t) + ", " + paths[i]);
            const Laid& got = together[t][i];
            EXPECT_EQ(got.picture.width, alone[i].picture.width);
            EXPECT_EQ(got.picture.height, alone[i].picture.height);
            EXPECT_TRUE(model::SameTable(got.picture.colours, alone[i].picture.colours));
            EXPECT_EQ(got.memory, alone[i].memory);
        }
    }
}


// A part read on its own gets the same pixels as the whole picture's rows,
// cut pictures and a tail alone of the largest size included, and leaves
// the bytes beside it (the caller's padding) as they were.
TEST(EcgDecode, APartGetsThePixelsTheWholePictureHasThere) {
    struct Case {
        const char* what;
        Bytes file;
        PicturePart part;
        EcgStatus status;
    } cases[] = {
        {"all of it", fixture::Picture(5, 3), {0, 0, 5, 3}, EcgStatus::Decoded},
        {"the middle", fixture::Picture(40, 30), {7, 4, 13, 9}, EcgStatus::Decoded},
        {"the last pixel", fixture::Picture(40, 30), {39, 29, 1, 1}, EcgStatus::Decoded},
        {"across the cut", fixture::Picture(40, 30, 12), {3, 8, 30, 10}, EcgStatus::Decoded},
        {"wholly past the cut", fixture::Picture(40, 30, 12), {0, 20, 40, 10}, EcgStatus::Decoded},
        {"a tail alone of 65535 x 65535, bottom right", fixture::TailBytes({65535, 65535, "EEL ", ".ECG"}),
         {65500, 65530, 35, 5}, EcgStatus::Decoded},
        {"empty, at the right edge", fixture::Picture(40, 30), {40, 0, 0, 30}, EcgStatus::Decoded},
        {"one column too wide", fixture::Picture(40, 30), {1, 0, 40, 1}, EcgStatus::NoRoom},
        {"one row too low", fixture::Picture(40, 30), {0, 30, 1, 1}, EcgStatus::NoRoom},
        {"so far out the sum would wrap 32 bits", fixture::Picture(40, 30), {0xFFFFFFF0u, 0, 0x20, 1},
         EcgStatus::NoRoom},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemorySource memory(c.file.data(), c.file.size());
        EcgPicture picture = ReadEcgPicture(memory, nullptr, GreyRampTable());
        ASSERT_EQ(picture.status, EcgStatus::Decoded);
        const std::size_t stride = std::size_t{c.part.columns} + 3;
        std::vector<std::uint8_t> rows(stride * c.part.rows + 1, kUntouched);
        ASSERT_EQ(ReadEcgPart(memory, picture, c.part, TopDownRows(rows.data(), stride)), c.status);
        std::uint64_t delivered = 0;
        for (std::uint32_t y = 0; y < c.part.rows; ++y)
            for (std::uint32_t x = 0; x < stride; ++x) {
                const std::uint64_t at = (std::uint64_t{c.part.top} + y) * picture.width + c.part.left + x;
                std::uint8_t expected = kUntouched;
                if (c.status == EcgStatus::Decoded && x < c.part.columns) {
                    expected = at < c.file.size() ? c.file[static_cast<std::size_t>(at)] : 0;
                    delivered += at < c.file.size();
                }
                ASSERT_EQ(rows[y * stride + x], expected) << "row " << y << " byte " << x;
            }
        EXPECT_EQ(rows.back(), kUntouched);
        EXPECT_EQ(picture.bytesRead, delivered);
    }
}

}  // namespace
