// The host program's parts that run without a plug-in: its command line,
// output names and folders in the ANSI code page (932 under the tests'
// Wine), the guard against writing over files of the call, whole-or-nothing
// writes, the system's error texts, and the checks a handed-over picture
// must pass before its blocks are read. Files live in a folder of each
// test's own under the temporary folder.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "handed_picture.h"
#include "host_options.h"
#include "output_folder.h"
#include "output_guard.h"
#include "output_name.h"
#include "system_error.h"
#include "whole_file.h"

namespace {

// A new empty folder, removed with all it holds at the end of the test.
class TempFolder {
public:
    TempFolder() {
        char base[MAX_PATH];
        GetTempPathA(MAX_PATH, base);
        static unsigned count = 0;
        path_ = std::string(base) + "ecghost-test-" + std::to_string(GetCurrentProcessId()) + "-" +
                std::to_string(count++);
        CreateDirectoryA(path_.c_str(), nullptr);
    }
    ~TempFolder() { Remove(path_); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string operator/(const std::string& name) const { return path_ + "\\" + name; }

    // The names in `folder` (relative to this one), sorted.
    std::vector<std::string> List(const std::string& folder = "") const {
        std::vector<std::string> names;
        WIN32_FIND_DATAA found;
        const std::string pattern = (folder.empty() ? path_ : *this / folder) + "\\*";
        const HANDLE search = FindFirstFileA(pattern.c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) return names;
        do {
            const std::string name = found.cFileName;
            if (name != "." && name != "..") names.push_back(name);
        } while (FindNextFileA(search, &found));
        FindClose(search);
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    static void Remove(const std::string& path) {
        WIN32_FIND_DATAA found;
        const HANDLE search = FindFirstFileA((path + "\\*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                const std::string name = found.cFileName;
                if (name == "." || name == "..") continue;
                const std::string inside = path + "\\" + name;
                if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                    Remove(inside);
                } else {
                    SetFileAttributesA(inside.c_str(), FILE_ATTRIBUTE_NORMAL);
                    DeleteFileA(inside.c_str());
                }
            } while (FindNextFileA(search, &found));
            FindClose(search);
        }
        RemoveDirectoryA(path.c_str());
    }

    std::string path_;
};

void PutFile(const std::string& path, const std::string& bytes) {
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    ASSERT_EQ(written, bytes.size()) << path;
}

std::string ReadFileBytes(const std::string& path) {
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "(no file)";
    std::string bytes;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
    CloseHandle(file);
    return bytes;
}

bool IsFolder(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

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
        EXPECT_EQ(ParseArguments(static_cast<int>(argv.size()), argv.data(), request), c.error);
    }
    for (const char* alone : {"--help", "--version"}) {
        const char* argv[] = {"ecghost", alone};
        Request request;
        EXPECT_EQ(ParseArguments(2, argv, request), L"") << alone;
    }
}

TEST(SystemErrorText, NamesTheFileWhereTheTextHasAnInsert) {
    // "%1 is not a valid Win32 application." in the system's language.
    const std::wstring badImage = SystemErrorText(ERROR_BAD_EXE_FORMAT, L"C:\\P\\X.DLL");
    EXPECT_NE(badImage.find(L"C:\\P\\X.DLL"), std::wstring::npos) << badImage;
    EXPECT_EQ(badImage.find(L"%1"), std::wstring::npos) << badImage;
    const std::wstring notFound = SystemErrorText(ERROR_FILE_NOT_FOUND, L"X");
    EXPECT_FALSE(notFound.empty());
    EXPECT_NE(notFound.back(), L'\n');
    EXPECT_NE(notFound.back(), L' ');
    EXPECT_EQ(SystemErrorText(0x2FFFFFFF, L"X"), L"error 805306367");

    EXPECT_EQ(WithFirstInsert(L"%1 is bad; %1!s! too", L"F"), L"F is bad; F too");
    EXPECT_EQ(WithFirstInsert(L"%10 and %2 stay, %1 goes", L"F"), L"%10 and %2 stay, F goes");
    EXPECT_EQ(WithFirstInsert(L"%1 and %1", L"%1"), L"%1 and %1");  // the name is not scanned again
    EXPECT_EQ(WithFirstInsert(L"ends in %1!", L"F"), L"ends in F!");
}

TEST(OutputFolder, MakesEveryMissingLevel) {
    TempFolder temp;
    std::wstring error;
    ASSERT_TRUE(MakeFolderWithParents(temp / "a\\b\\c", error)) << error;
    EXPECT_TRUE(IsFolder(temp / "a\\b\\c"));
    EXPECT_TRUE(MakeFolderWithParents(temp / "a\\b\\c", error)) << "once more: " << error;
    ASSERT_TRUE(MakeFolderWithParents(temp / "d/e//", error)) << error;
    EXPECT_TRUE(IsFolder(temp / "d\\e"));
    // 表 and ソ end in 0x5C, which is no separator there: 表\ソ and 表X\ソY
    // are two levels each, no more.
    ASSERT_TRUE(MakeFolderWithParents(temp / "\x95\x5C\\\x83\x5C", error)) << error;
    ASSERT_TRUE(MakeFolderWithParents(temp / "\x95\x5CX\\\x83\x5CY", error)) << error;
    EXPECT_EQ(temp.List(), (std::vector<std::string>{"a", "d", "\x95\x5C", "\x95\x5CX"}));
    EXPECT_EQ(temp.List("\x95\x5C"), (std::vector<std::string>{"\x83\x5C"}));
    EXPECT_EQ(temp.List("\x95\x5CX"), (std::vector<std::string>{"\x83\x5CY"}));
}

TEST(OutputFolder, SaysWhatIsInTheWay) {
    TempFolder temp;
    PutFile(temp / "f.txt", "x");
    std::wstring error;
    EXPECT_FALSE(MakeFolderWithParents(temp / "f.txt", error));
    EXPECT_NE(error.find(L"f.txt is a file, not a folder"), std::wstring::npos) << error;
    error.clear();
    EXPECT_FALSE(MakeFolderWithParents(temp / "f.txt\\g\\h", error));
    EXPECT_NE(error.find(L"f.txt is a file, not a folder"), std::wstring::npos) << error;
    error.clear();
    EXPECT_FALSE(MakeFolderWithParents("Q:\\no\\drive", error));  // no drive Q: in the tests' Wine
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(temp.List(), (std::vector<std::string>{"f.txt"}));
}

TEST(OutputGuard, KnowsAnInputByAnyOfItsNames) {
    TempFolder temp;
    CreateDirectoryA((temp / "in").c_str(), nullptr);
    PutFile(temp / "in\\X.bmp", "input");
    PutFile(temp / "in\\Y.bmp", "other");
    OutputGuard guard;
    guard.Protect(temp / "in\\X.bmp", L"the input X");
    guard.Protect(temp / "in\\missing.bmp", L"the input missing");
    std::wstring who;
    for (const char* spelling : {"in\\X.bmp", "IN\\x.BMP", "in/X.bmp", "in\\..\\in\\.\\X.bmp"}) {
        who.clear();
        EXPECT_EQ(guard.Check(temp / spelling, who), Claim::Protected) << spelling;
        EXPECT_EQ(who, L"the input X") << spelling;
    }
    ASSERT_TRUE(CreateHardLinkA((temp / "in\\link.bmp").c_str(), (temp / "in\\X.bmp").c_str(), nullptr));
    EXPECT_EQ(guard.Check(temp / "in\\link.bmp", who), Claim::Protected) << "a second hard link";
    EXPECT_EQ(guard.Check(temp / "in\\Y.bmp", who), Claim::Exists);
    EXPECT_EQ(guard.Check(temp / "in\\missing.bmp", who), Claim::Free);
    EXPECT_EQ(guard.Check(temp / "in", who), Claim::Exists);  // a folder is something too

    guard.Written(temp / "in\\Y.bmp");
    EXPECT_EQ(guard.Check(temp / "IN\\y.bmp", who), Claim::WrittenBefore);
}

TEST(WholeFile, WritesAllPartsOrLeavesEverythingAsItWas) {
    TempFolder temp;
    const std::vector<FilePart> parts = {{"head", 4}, {"", 0}, {"-body", 5}};
    std::wstring error;
    EXPECT_EQ(WriteWholeFile(temp / "new.bmp", parts, false, error), WriteResult::Written) << error;
    EXPECT_EQ(ReadFileBytes(temp / "new.bmp"), "head-body");

    PutFile(temp / "old.bmp", "old");
    EXPECT_EQ(WriteWholeFile(temp / "old.bmp", parts, false, error), WriteResult::TargetExists);
    EXPECT_EQ(ReadFileBytes(temp / "old.bmp"), "old");
    EXPECT_EQ(WriteWholeFile(temp / "old.bmp", parts, true, error), WriteResult::Written) << error;
    EXPECT_EQ(ReadFileBytes(temp / "old.bmp"), "head-body");

    // Something that cannot be replaced by a file: the temporary goes.
    CreateDirectoryA((temp / "dir.bmp").c_str(), nullptr);
    error.clear();
    EXPECT_EQ(WriteWholeFile(temp / "dir.bmp", parts, true, error), WriteResult::Failed);
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(IsFolder(temp / "dir.bmp"));
    error.clear();
    EXPECT_EQ(WriteWholeFile(temp / "none\\x.bmp", parts, true, error), WriteResult::Failed);
    EXPECT_FALSE(error.empty());

    EXPECT_EQ(temp.List(), (std::vector<std::string>{"dir.bmp", "new.bmp", "old.bmp"}));
    EXPECT_TRUE(temp.List("dir.bmp").empty());
}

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

TEST(HandedPicture, LaysOutTheBmpAndTheBlock) {
    Block block(5, 3);
    HandedPicture picture;
    std::wstring error;
    ASSERT_TRUE(ViewHandedPicture(block.memory, block.memory + 1068, picture, error));
    BITMAPFILEHEADER header;
    const std::vector<FilePart> bmp = BmpFileParts(picture, header);
    ASSERT_EQ(bmp.size(), 3u);
    EXPECT_EQ(header.bfType, 0x4D42);
    EXPECT_EQ(header.bfOffBits, 14u + 1064u);
    EXPECT_EQ(header.bfSize, 14u + 1064u + 24u);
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
    ASSERT_TRUE(ViewHandedPicture(block.memory, rows.memory, picture, error));
    EXPECT_FALSE(BlockFileParts(picture, whole));
}

}  // namespace
