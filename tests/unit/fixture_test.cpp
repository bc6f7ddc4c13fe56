// The fixtures fail loudly when they cannot be made: an unwritable
// temporary folder or a write the system refuses is reported with the
// system's reason, at once, instead of retried or ignored.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fixture_gtest.h"

namespace {

std::vector<std::string> g_reports;

void Collect(const std::string& what) { g_reports.push_back(what); }

// Routes the fixtures' reports here for one test, and restores TMPDIR.
class FixtureFailures : public ::testing::Test {
protected:
    void SetUp() override {
        g_reports.clear();
        const char* tmpdir = std::getenv("TMPDIR");
        hadTmpdir_ = tmpdir != nullptr;
        if (hadTmpdir_) savedTmpdir_ = tmpdir;
        previous_ = fixture::ReportFailure();
        fixture::ReportFailure() = Collect;
    }
    void TearDown() override {
        fixture::ReportFailure() = previous_;
        if (hadTmpdir_) setenv("TMPDIR", savedTmpdir_.c_str(), 1);
        else unsetenv("TMPDIR");
    }

private:
    fixture::FailureReport previous_ = nullptr;
    bool hadTmpdir_ = false;
    std::string savedTmpdir_;
};

TEST_F(FixtureFailures, FolderThatCannotBeMadeIsReportedOnceAndNothingIsWrittenElsewhere) {
    setenv("TMPDIR", "/proc/sys", 1);
    {
        fixture::TempFolder folder;
        ASSERT_EQ(g_reports.size(), 1u);
        EXPECT_NE(g_reports[0].find("cannot make a temporary folder in /proc/sys: "), std::string::npos)
            << g_reports[0];
        fixture::WriteFile(folder / "A.ECG", fixture::Picture(2, 2));
        ASSERT_EQ(g_reports.size(), 2u) << "the write into the folder not made";
        EXPECT_EQ(g_reports[1].rfind("cannot write /proc/sys/", 0), 0u) << g_reports[1];
    }
    EXPECT_EQ(g_reports.size(), 2u);
}

TEST_F(FixtureFailures, WriteTheSystemRefusesIsReportedWithItsReason) {
    // The device accepts the bytes into the stream's buffer and refuses
    // them when the stream is closed.
    fixture::WriteFile("/dev/full", fixture::Picture(2, 2));
    ASSERT_EQ(g_reports.size(), 1u);
    EXPECT_EQ(g_reports[0], "cannot write /dev/full: " + std::string(std::strerror(ENOSPC)));

    fixture::TempFolder folder;
    fixture::WriteFile(folder / "missing/A.ECG", fixture::Picture(2, 2));
    ASSERT_EQ(g_reports.size(), 2u);
    EXPECT_NE(g_reports[1].find(std::strerror(ENOENT)), std::string::npos) << g_reports[1];
    EXPECT_TRUE(fixture::ReadFile(folder / "missing/A.ECG").empty());
    EXPECT_EQ(g_reports.size(), 3u) << "a fixture read that fails is reported too";
}

}  // namespace
