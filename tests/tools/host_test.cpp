// The host program's own parts that run without a plug-in: its command
// line, whole-or-nothing writes, and the checks a handed-over picture must
// pass before its blocks are read. What it shares with the converter is
// tested in common_test.cpp and common_windows_test.cpp.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "ansi_names.h"
#include "handed_picture.h"
#include "host_options.h"
#include "whole_file.h"
#include "windows_files.h"

namespace {

using windows_files::IsFolder;
using windows_files::PutFile;
using windows_files::ReadFileBytes;
using windows_files::TempFolder;

// Each case lists the arguments after the program's name and the request they must give. `-o`
// takes the next word whatever it looks like. The first `--` ends the options and is dropped, so
// in the last case the second `--` and the `-o` after it are files. A lone `-` is a file before
// the end of options as well as after it.
TEST(HostOptions, NamesOptionsAndTheEndOfOptions) {
    const struct {
        std::vector<const char*> args;
        const char* plugin;
        std::vector<std::string> files;
        const char* folder;
        bool block;
        bool force;
    } cases[] = {
        {{"P.DLL", "A.ECG", "B.ECG"}, "P.DLL", {"A.ECG", "B.ECG"}, "", false, false},
        {{"A.DLL", "-o", "OUT", "X.ECG", "--block", "--force"}, "A.DLL", {"X.ECG"}, "OUT", true, true},
        {{"-o", "-O-", "P.DLL"}, "P.DLL", {}, "-O-", false, false},   // a folder named like an option
        {{"--", "-P.DLL", "--force", "-"}, "-P.DLL", {"--force", "-"}, "", false, false},
        {{"P.DLL", "-", "--", "--", "-o"}, "P.DLL", {"-", "--", "-o"}, "", false, false},
    };
    for (const auto& c : cases) {
        // argv[0] is the program's name; the parser must skip it, or `ecghost` would be taken for
        // the plug-in.
        std::vector<const char*> argv = {"ecghost"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        Request request;
        EXPECT_EQ(ParseArguments(static_cast<int>(argv.size()), argv.data(), request), L"") << c.args[0];
        EXPECT_EQ(request.plugin, c.plugin);
        EXPECT_EQ(request.files, c.files) << c.args[0];
        EXPECT_EQ(request.folder, c.folder);
        EXPECT_EQ(request.writeBlock, c.block);
        EXPECT_EQ(request.force, c.force);
    }
}

TEST(HostOptions, RefusesWhatItCannotUse) {
    const struct {
        std::vector<const char*> args;
        const wchar_t* error;
    } cases[] = {
        {{}, L"no plug-in named"},
        {{"--force", "-o", "OUT"}, L"no plug-in named"},
        {{"P.DLL", "-o"}, L"-o needs a folder"},
        {{"P.DLL", "-o", ""}, L"-o needs a folder"},
        {{"P.DLL", "-x"}, L"unknown option '-x'"},
        {{"P.DLL", "--forc"}, L"unknown option '--forc'"},
        {{"P.DLL", ""}, L"an empty name"},
    };
    for (const auto& c : cases) {
        std::vector<const char*> argv = {"ecghost"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        Request request;
        // There is no `c.args[0]` label as in the test above: the first case has no arguments, and
        // indexing an empty vector is undefined.
        EXPECT_EQ(ParseArguments(static_cast<int>(argv.size()), argv.data(), request), c.error);
    }
    // Both are accepted without a plug-in, although an empty command line is refused for lacking
    // one.
    for (const char* alone : {"--help", "--version"}) {
        const char* argv[] = {"ecghost", alone};
        Request request;
        EXPECT_EQ(ParseArguments(2, argv, request), L"") << alone;
    }
}

// Under code page 932 (scripts/wine-run): a name is handed over as itself
// only when the code page spells every character, never best-fitted.
TEST(AnsiNames, SpellsExactlyOrNotAtAll) {
    ASSERT_EQ(GetACP(), 932u);
    const struct {
        const wchar_t* name;
        const char* ansi;  // nullptr: not spelt
    } cases[] = {
        {L"", ""},
        {L"pics\\CAT.ECG", "pics\\CAT.ECG"},
        {L"\u8868\\\u30bd.ECG", "\x95\x5c\\\x83\x5c.ECG"},  // trail bytes 0x5C
        {L"\u03a9.ECG", "\x83\xb6.ECG"},                      // Greek is in 932
        {L"\u00fc.ECG", nullptr},                               // best fit would give "u.ECG"
        {L"\u6f22\u5b57\U0001f600.ECG", nullptr},                 // the emoji: "??"
        {L"\xd800.ECG", nullptr},                               // a lone surrogate
    };
    for (const auto& c : cases) {
        std::string ansi = "unchanged";
        EXPECT_EQ(ExactAnsi(c.name, ansi), c.ansi != nullptr) << ToUtf8(c.name);
        EXPECT_EQ(ansi, c.ansi != nullptr ? c.ansi : "unchanged") << ToUtf8(c.name);
    }
    std::string ansi;
    std::wstring reason;
    EXPECT_EQ(SpellInAnsi(L"\u00fc-none.ECG", ansi, reason), AnsiSpelling::None) << "no file, no short name";
    EXPECT_NE(reason.find(L"cannot spell the name, and it has no short name: "), std::wstring::npos);
}

TEST(WholeFile, WritesAllPartsOrLeavesEverythingAsItWas) {
    TempFolder temp;
    // The empty part in the middle must add nothing and must not end the writing early: 4 + 0 + 5
    // bytes give `head-body`.
    const std::vector<FilePart> parts = {{"head", 4}, {"", 0}, {"-body", 5}};
    EXPECT_EQ(WriteWholeFile(temp / "new.bmp", parts, false), CommitResult::Done);
    EXPECT_EQ(ReadFileBytes(temp / "new.bmp"), "head-body");

    PutFile(temp / "old.bmp", "old");
    // The last argument allows replacing. Without it an existing target is reported and keeps its
    // bytes; with it the same call puts the new ones in place.
    EXPECT_EQ(WriteWholeFile(temp / "old.bmp", parts, false), CommitResult::TargetExists);
    EXPECT_EQ(ReadFileBytes(temp / "old.bmp"), "old");
    EXPECT_EQ(WriteWholeFile(temp / "old.bmp", parts, true), CommitResult::Done);
    EXPECT_EQ(ReadFileBytes(temp / "old.bmp"), "head-body");

    // Something that cannot be replaced by a file: the temporary goes.
    CreateDirectoryA((temp / "dir.bmp").c_str(), nullptr);
    // Cleared first, so that a value other than 0 afterwards comes from this call.
    errno = 0;
    EXPECT_EQ(WriteWholeFile(temp / "dir.bmp", parts, true), CommitResult::Failed);
    EXPECT_NE(errno, 0);
    EXPECT_TRUE(IsFolder(temp / "dir.bmp"));
    errno = 0;
    EXPECT_EQ(WriteWholeFile(temp / "none\\x.bmp", parts, true), CommitResult::Failed);
    EXPECT_EQ(errno, ENOENT);

    // The temporary's name is short and its own: a target whose path is
    // as long as the A functions take is written all the same.
    const std::size_t room = MAX_PATH - 1 - (temp / "").size();
    // `room` is MAX_PATH less the terminating zero and the folder with its backslash. With a
    // folder part of 60 characters it is 260 - 1 - 60 = 199, so 195 letters and `.bmp` make a path
    // of 259 characters. A temporary named by adding to the target's name would not fit.
    const std::string longName = std::string(room - 4, 'L') + ".bmp";
    EXPECT_EQ(WriteWholeFile(temp / longName, parts, false), CommitResult::Done);
    EXPECT_EQ(ReadFileBytes(temp / longName), "head-body");

    // The full list shows that none of the calls, failed or not, left a temporary behind. Upper
    // case sorts before lower case by byte value, so the long name comes first.
    EXPECT_EQ(temp.List(), (std::vector<std::string>{longName, "dir.bmp", "new.bmp", "old.bmp"}));
    EXPECT_TRUE(temp.List("dir.bmp").empty());
}

// A block laid out as the plug-in lays it out: header, 256 colours, four
// zero bytes, rows from 1068.
struct Block {
    // Width 5 pads to (5 + 3) & ~3 = 8 bytes a row, so 5 x 3 takes 1068 + 8 * 3 = 1092 bytes. GPTR
    // memory is zeroed, which leaves the header fields not set here, such as biCompression and
    // biClrUsed, at 0. It is also fixed, so the handle is the address itself.
    Block(std::int32_t width, std::int32_t height, SIZE_T extra = 0) {
        const SIZE_T stride = (static_cast<SIZE_T>(width) + 3u) & ~SIZE_T{3};
        size = 1068 + stride * static_cast<SIZE_T>(height < 0 ? -height : height) + extra;
        memory = static_cast<std::uint8_t*>(GlobalAlloc(GPTR, size));
        info = reinterpret_cast<BITMAPINFOHEADER*>(memory);
        info->biSize = 40;
        info->biWidth = width;
        info->biHeight = height;
        info->biPlanes = 1;
        info->biBitCount = 8;
    }
    ~Block() { GlobalFree(memory); }
    // A copy would free the same memory a second time.
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;

    SIZE_T size;
    std::uint8_t* memory;
    BITMAPINFOHEADER* info;
};

TEST(HandedPicture, AcceptsThePluginsLayout) {
    Block block(5, 3);
    HandedPicture picture;
    std::wstring error;
    ASSERT_TRUE(ViewHandedPicture(block.memory, block.memory + 1068, picture, error));
    // 40 bytes of header and 256 * 4 of colours, without the four zero bytes after them.
    // `rowBytes` is all rows together, 3 * 8, not the length of one.
    EXPECT_EQ(picture.infoBytes, 1064u);
    EXPECT_EQ(picture.rowBytes, 24u);
    EXPECT_EQ(picture.width, 5);
    EXPECT_EQ(picture.height, 3);

    Block empty(7, 0);  // no rows: they start at the block's very end
    EXPECT_TRUE(ViewHandedPicture(empty.memory, empty.memory + 1068, picture, error));
}

TEST(HandedPicture, RefusesHeadersTheBlocksDoNotBackUp) {
    struct Case {
        const char* name;
        void (*spoil)(BITMAPINFOHEADER&);
        SIZE_T bitsOffset;
        const wchar_t* error;
    } cases[] = {
        {"compressed", [](BITMAPINFOHEADER& h) { h.biCompression = BI_RLE8; }, 1068,
         L"not an uncompressed bitmap header"},
        {"odd bit count", [](BITMAPINFOHEADER& h) { h.biBitCount = 7; }, 1068, L"not an uncompressed bitmap header"},
        {"short header size", [](BITMAPINFOHEADER& h) { h.biSize = 12; }, 1068, L"not an uncompressed bitmap header"},
        {"taller than the block", [](BITMAPINFOHEADER& h) { h.biHeight = 4; }, 1068,
         L"the blocks are smaller than the bitmap header says"},
        {"huge width", [](BITMAPINFOHEADER& h) { h.biWidth = 0x7FFFFFFF; }, 1068,
         L"the blocks are smaller than the bitmap header says"},
        {"more colours than the block holds", [](BITMAPINFOHEADER& h) { h.biClrUsed = 100000; }, 1068,
         L"the blocks are smaller than the bitmap header says"},
        {"rows start too late", [](BITMAPINFOHEADER&) {}, 1072, L"the blocks are smaller than the bitmap header says"},
    };
    for (const Case& c : cases) {
        // Every case starts from a valid 5 x 3 block of 1092 bytes and spoils one thing. Height 4
        // needs 1068 + 32 = 1100 bytes, rows from 1072 end at 1096, and 100000 colours take 400000
        // bytes. The huge width pads to 0x80000000 bytes a row, and three such rows no longer fit
        // in 32 bits.
        Block block(5, 3);
        c.spoil(*block.info);
        HandedPicture picture;
        std::wstring error;
        EXPECT_FALSE(ViewHandedPicture(block.memory, block.memory + c.bitsOffset, picture, error)) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
    }
}

TEST(HandedPicture, LaysOutTheBmpAndTheBlock) {
    Block block(5, 3);
    HandedPicture picture;
    std::wstring error;
    ASSERT_TRUE(ViewHandedPicture(block.memory, block.memory + 1068, picture, error));
    BITMAPFILEHEADER header;
    const std::vector<FilePart> bmp = BmpFileParts(picture, header);
    ASSERT_EQ(bmp.size(), 3u);
    EXPECT_EQ(header.bfType, 0x4D42);
    // In the file the rows follow the colours directly. The four bytes between them in the block
    // are left out, so the rows start at 1078 and the file has 1102 bytes.
    EXPECT_EQ(header.bfOffBits, 14u + 1064u);
    EXPECT_EQ(header.bfSize, 14u + 1064u + 24u);
    // The parts only point at the caller's header and into the block, so both must live until the
    // parts are written.
    EXPECT_EQ(bmp[0].data, &header);
    EXPECT_EQ(bmp[1].data, block.memory);
    EXPECT_EQ(bmp[1].length, 1064u);
    EXPECT_EQ(bmp[2].data, block.memory + 1068);
    EXPECT_EQ(bmp[2].length, 24u);

    std::vector<FilePart> whole;
    ASSERT_TRUE(BlockFileParts(picture, whole));
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_EQ(whole[0].data, block.memory);
    EXPECT_EQ(whole[0].length, 1068u + 24u);

    // Rows in a block of their own: there is no one block to write.
    Block rows(5, 3);
    // The view itself accepts rows in a second block; only writing the block as one file is
    // refused.
    ASSERT_TRUE(ViewHandedPicture(block.memory, rows.memory, picture, error));
    EXPECT_FALSE(BlockFileParts(picture, whole));
}

}  // namespace
