// The tools' shared pieces under the POSIX rules: names split and joined,
// and the guard knowing a file by its links.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "eel_fixture.h"
#include "file_system.h"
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

// Every missing level made, what stands in the way named; and a path of
// any depth (an archive's, or a caller's) costs a look at each level, not
// a call holding a copy of its parent: 2,000 levels are made, 70,000 are
// longer than the system takes and refused by it.
TEST(MakeFolders, MakesEveryLevelOfAnyDepth) {
    fixture::TempFolder temp;
    ASSERT_EQ(MakeFolders(temp / "a/b/c"), 0);
    struct stat status {};
    EXPECT_EQ(stat((temp / "a/b/c").c_str(), &status), 0);
    EXPECT_EQ(MakeFolders(temp / "a/b/c"), 0) << "once more";
    ASSERT_EQ(MakeFolders(temp / "d//e/"), 0);
    EXPECT_EQ(stat((temp / "d/e").c_str(), &status), 0);
    fixture::WriteFile(temp / "f.txt", {1});
    std::string failedAt;
    EXPECT_EQ(MakeFolders(temp / "f.txt/g/h", &failedAt), ENOTDIR);
    EXPECT_EQ(failedAt, temp / "f.txt");

    std::string deep;
    for (int i = 0; i < 2000; ++i) deep += "x/";
    ASSERT_EQ(MakeFolders(temp / deep), 0);
    EXPECT_EQ(stat((temp / deep).c_str(), &status), 0);
    std::string deeper;
    for (int i = 0; i < 70000; ++i) deeper += "y/";
    EXPECT_EQ(MakeFolders(temp / deeper, &failedAt), ENAMETOOLONG);
    // The system refuses it where the path outgrows its limit, no sooner.
    EXPECT_EQ((temp / deeper).compare(0, failedAt.size(), failedAt), 0);
    EXPECT_GT(failedAt.size(), 3000u);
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
