// The host program's parts that run without a plug-in: output names in the
// ANSI code page (932 under the tests' Wine), and the checks a handed-over
// picture must pass before its blocks are read.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>

#include "handed_picture.h"
#include "output_name.h"

namespace {

TEST(OutputName, ReplacesTheExtensionOfTheFileNameOnly) {
    const struct {
        const char* input;
        const char* folder;
        const char* expected;
    } cases[] = {
        {"C:\\PICS\\CAT.ECG", "", "C:\\PICS\\CAT.bmp"},
        {"C:\\MY.DIR\\CAT", "", "C:\\MY.DIR\\CAT.bmp"},
        {"CAT.TAR.ECG", "", "CAT.TAR.bmp"},
        {"C:CAT.ECG", "", "C:CAT.bmp"},
        {"/tmp/pics/CAT.ECG", "/tmp/out", "/tmp/out/CAT.bmp"},
        {"C:\\PICS\\CAT.ECG", "D:\\OUT", "D:\\OUT\\CAT.bmp"},
        {"C:\\PICS\\CAT.ECG", "D:\\OUT\\", "D:\\OUT\\CAT.bmp"},
        // 0x95 0x5C is one character whose trail byte is a backslash.
        {"C:\\\x95\x5C\\\x95\x5C.ECG", "", "C:\\\x95\x5C\\\x95\x5C.bmp"},
        {"C:\\PICS\\CAT.ECG", "D:\\\x95\x5C", "D:\\\x95\x5C\\CAT.bmp"},
    };
    ASSERT_EQ(GetACP(), 932u) << "the tests expect Wine's ja_JP locale";
    for (const auto& c : cases) EXPECT_EQ(OutputName(c.input, c.folder, ".bmp"), c.expected) << c.input;
}

// A block laid out as the plug-in lays it out: header, 256 colours, four
// zero bytes, rows from 1068.
struct Block {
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
        Block block(5, 3);
        c.spoil(*block.info);
        HandedPicture picture;
        std::wstring error;
        EXPECT_FALSE(ViewHandedPicture(block.memory, block.memory + c.bitsOffset, picture, error)) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
    }
}

}  // namespace
