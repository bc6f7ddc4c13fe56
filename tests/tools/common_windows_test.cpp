// The tools' shared pieces under the Windows rules, in the ANSI code page
// (932 under the tests' Wine): folders made with their parents, the guard
// knowing a file by any of its names, output names, and the system's error
// texts. Files live in a folder of each test's own under the temporary
// folder.
#include <windows.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "file_system.h"
#include "output_guard.h"
#include "path_text.h"
#include "windows_error.h"
#include "windows_files.h"

namespace {

using windows_files::IsFolder;
using windows_files::PutFile;
using windows_files::TempFolder;

TEST(SystemErrorText, NamesTheFileWhereTheTextHasAnInsert) {
    // "%1 is not a valid Win32 application." in the system's language.
    const std::wstring badImage = SystemErrorText(ERROR_BAD_EXE_FORMAT, L"C:\\P\\X.DLL");
    EXPECT_NE(badImage.find(L"C:\\P\\X.DLL"), std::wstring::npos) << badImage;
    EXPECT_EQ(badImage.find(L"%1"), std::wstring::npos) << badImage;
    for (const DWORD code : {DWORD{ERROR_FILE_NOT_FOUND}, DWORD{ERROR_BAD_EXE_FORMAT}, DWORD{ERROR_ACCESS_DENIED},
                             DWORD{ERROR_DISK_FULL}}) {
        const std::wstring text = SystemErrorText(code, L"X");
        EXPECT_FALSE(text.empty()) << code;
        EXPECT_EQ(text.find_first_of(L"\r\n"), std::wstring::npos) << code;  // one line, to go into a message
        EXPECT_NE(text.back(), L' ') << code;
    }
    EXPECT_EQ(SystemErrorText(0x2FFFFFFF, L"X"), L"error 805306367");

    EXPECT_EQ(WithFirstInsert(L"%1 is bad; %1!s! too", L"F"), L"F is bad; F too");
    EXPECT_EQ(WithFirstInsert(L"%10 and %2 stay, %1 goes", L"F"), L"%10 and %2 stay, F goes");
    EXPECT_EQ(WithFirstInsert(L"%1 and %1", L"%1"), L"%1 and %1");  // the name is not scanned again
    EXPECT_EQ(WithFirstInsert(L"ends in %1!", L"F"), L"ends in F!");
}

TEST(MakeFolders, MakesEveryMissingLevel) {
    TempFolder temp;
    ASSERT_EQ(MakeFolders(temp / "a\\b\\c"), 0);
    EXPECT_TRUE(IsFolder(temp / "a\\b\\c"));
    EXPECT_EQ(MakeFolders(temp / "a\\b\\c"), 0) << "once more";
    ASSERT_EQ(MakeFolders(temp / "d/e//"), 0);
    EXPECT_TRUE(IsFolder(temp / "d\\e"));
    // 表 and ソ end in 0x5C, which is no separator there: 表\ソ and 表X\ソY
    // are two levels each, no more.
    ASSERT_EQ(MakeFolders(temp / "\x95\x5C\\\x83\x5C"), 0);
    ASSERT_EQ(MakeFolders(temp / "\x95\x5CX\\\x83\x5CY"), 0);
    EXPECT_EQ(temp.List(), (std::vector<std::string>{"a", "d", "\x95\x5C", "\x95\x5CX"}));
    EXPECT_EQ(temp.List("\x95\x5C"), (std::vector<std::string>{"\x83\x5C"}));
    EXPECT_EQ(temp.List("\x95\x5CX"), (std::vector<std::string>{"\x83\x5CY"}));
}

TEST(MakeFolders, SaysWhatIsInTheWay) {
    TempFolder temp;
    PutFile(temp / "f.txt", "x");
    std::string failedAt;
    EXPECT_EQ(MakeFolders(temp / "f.txt", &failedAt), ENOTDIR);
    EXPECT_EQ(failedAt, temp / "f.txt");
    failedAt.clear();
    EXPECT_EQ(MakeFolders(temp / "f.txt\\g\\h", &failedAt), ENOTDIR);
    EXPECT_EQ(failedAt, temp / "f.txt");
    EXPECT_NE(MakeFolders("Q:\\no\\drive"), 0);  // no drive Q: in the tests' Wine
    EXPECT_EQ(temp.List(), (std::vector<std::string>{"f.txt"}));
}

TEST(OutputGuard, KnowsAnInputByAnyOfItsNames) {
    TempFolder temp;
    CreateDirectoryA((temp / "in").c_str(), nullptr);
    PutFile(temp / "in\\X.bmp", "input");
    PutFile(temp / "in\\Y.bmp", "other");
    OutputGuard guard(false);
    guard.ProtectInput(temp / "in\\X.bmp", "the input X");
    guard.ProtectInput(temp / "in\\missing.bmp", "the input missing");
    std::string problem;
    for (const char* spelling : {"in\\X.bmp", "IN\\x.BMP", "in/X.bmp", "in\\..\\in\\.\\X.bmp"}) {
        problem.clear();
        EXPECT_EQ(guard.ClaimOutput(temp / spelling, problem), Claim::Refused) << spelling;
        EXPECT_EQ(problem, "is the input X; not overwritten") << spelling;
    }
    ASSERT_TRUE(CreateHardLinkA((temp / "in\\link.bmp").c_str(), (temp / "in\\X.bmp").c_str(), nullptr));
    EXPECT_EQ(guard.ClaimOutput(temp / "in\\link.bmp", problem), Claim::Refused) << "a second hard link";
    EXPECT_EQ(guard.ClaimOutput(temp / "in\\Y.bmp", problem), Claim::Skip);
    EXPECT_EQ(OutputGuard(true).ClaimOutput(temp / "in\\Y.bmp", problem), Claim::Replace);
    EXPECT_EQ(guard.ClaimOutput(temp / "in\\missing.bmp", problem), Claim::Free);
    // A folder is never replaced by a file, --force or not.
    EXPECT_EQ(OutputGuard(true).ClaimOutput(temp / "in", problem), Claim::Refused);
    EXPECT_EQ(problem.rfind("cannot write: ", 0), 0u) << problem;

    guard.RecordWritten(temp / "in\\Y.bmp");
    EXPECT_EQ(guard.ClaimOutput(temp / "IN\\y.bmp", problem), Claim::Refused);
    EXPECT_EQ(problem, "already written from another input in this call; not overwritten");
}

TEST(OutputNameFor, ReplacesTheExtensionOfTheFileNameOnly) {
    const struct {
        const char* input;
        const char* folder;
        const char* expected;
    } cases[] = {
        {"C:\\PICS\\CAT.ECG", "", "C:\\PICS\\CAT.bmp"},
        {"C:\\MY.DIR\\CAT", "", "C:\\MY.DIR\\CAT.bmp"},
        {"CAT.TAR.ECG", "", "CAT.TAR.bmp"},
        {"C:CAT.ECG", "", "C:CAT.bmp"},
        {"C:\\PICS\\.ecg", "", "C:\\PICS\\.ecg.bmp"},  // a leading dot starts no extension
        // One separator between a folder and a name, the build's own.
        {"/tmp/pics/CAT.ECG", "/tmp/out", "/tmp/out\\CAT.bmp"},
        {"/tmp/pics/CAT.ECG", "/tmp/out/", "/tmp/out/CAT.bmp"},
        {"C:\\PICS\\CAT.ECG", "D:\\OUT", "D:\\OUT\\CAT.bmp"},
        {"C:\\PICS\\CAT.ECG", "D:\\OUT\\", "D:\\OUT\\CAT.bmp"},
        // 0x95 0x5C is one character whose trail byte is a backslash.
        {"C:\\\x95\x5C\\\x95\x5C.ECG", "", "C:\\\x95\x5C\\\x95\x5C.bmp"},
        {"C:\\PICS\\CAT.ECG", "D:\\\x95\x5C", "D:\\\x95\x5C\\CAT.bmp"},
        {"\x95\x5C.ECG", "", "\x95\x5C.bmp"},
    };
    ASSERT_EQ(GetACP(), 932u) << "the tests expect Wine's ja_JP locale";
    for (const auto& c : cases) EXPECT_EQ(OutputNameFor(c.input, c.folder, ".bmp"), c.expected) << c.input;
}

}  // namespace
