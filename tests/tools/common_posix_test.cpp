// The tools' shared pieces under the POSIX rules: names split and joined,
// and the guard knowing a file by its links.
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "eel_fixture.h"
#include "output_guard.h"
#include "path_text.h"

namespace {

TEST(PathText, SplitsAndJoinsUnderThePosixRules) {
    EXPECT_EQ(NameOffset("pics/CAT.ECG"), 5u);
    EXPECT_EQ(NameOffset("CAT.ECG"), 0u);
    EXPECT_EQ(FolderOfPath("a/b/CAT.ECG"), "a/b");
    EXPECT_EQ(FolderOfPath("/CAT.ECG"), "/");
    EXPECT_EQ(FolderOfPath("CAT.ECG"), "");
    // On POSIX a backslash, also a trail byte 0x5C, belongs to the name.
    EXPECT_EQ(FolderOfPath("\x83\\/\x95\\.ECG"), "\x83\\");
    EXPECT_EQ(NameOffset("a\\b.ECG"), 0u);
    EXPECT_EQ(JoinPath("out", "CAT.png"), "out/CAT.png");
    EXPECT_EQ(JoinPath("out/", "CAT.png"), "out/CAT.png");
    EXPECT_EQ(JoinPath("/", "CAT.png"), "/CAT.png");
    EXPECT_EQ(JoinPath("", "CAT.png"), "CAT.png");
    EXPECT_EQ(WithExtension("CAT.TAR.ECG", ".png"), "CAT.TAR.png");
    EXPECT_EQ(WithExtension("CAT", ".png"), "CAT.png");
    EXPECT_EQ(WithExtension(".ecg", ".png"), ".ecg.png");
    // The dot of a folder never counts, unlike in the plug-in's companion names.
    EXPECT_EQ(OutputNameFor("my.dir/CAT", "", ".png"), "my.dir/CAT.png");
    EXPECT_EQ(OutputNameFor("a/CAT.ECG", "out", ".png"), "out/CAT.png");
}


TEST(OutputGuard, KnowsAnInputByItsLinks) {
    fixture::TempFolder folder;
    fixture::WriteFile(folder / "X.png", {1});
    fixture::WriteFile(folder / "Y.png", {2});
    ASSERT_EQ(symlink("X.png", (folder / "soft.png").c_str()), 0);
    ASSERT_EQ(link((folder / "X.png").c_str(), (folder / "hard.png").c_str()), 0);
    OutputGuard guard(false);
    guard.ProtectInput(folder / "X.png", "an input of this call");
    std::string problem;
    for (const char* spelling : {"X.png", "soft.png", "hard.png", "./X.png"}) {
        problem.clear();
        EXPECT_EQ(guard.ClaimOutput(folder / spelling, problem), Claim::Refused) << spelling;
        EXPECT_EQ(problem, "is an input of this call; not overwritten") << spelling;
    }
    EXPECT_EQ(guard.ClaimOutput(folder / "Y.png", problem), Claim::Skip);
    EXPECT_EQ(guard.ClaimOutput(folder / "Z.png", problem), Claim::Free);
    EXPECT_EQ(guard.ClaimOutput("/dev/null", problem), Claim::Refused);
    EXPECT_EQ(problem, "exists and is a device; not replaced");
}

}  // namespace
