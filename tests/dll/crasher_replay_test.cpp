// Inputs the fuzzers start from or ever found troublesome, fed to the built
// DLL as a picture, as a picture's companion palette and as default.epl.
// Whatever the bytes, the call must answer 0, 1 or 2 and leave nothing open
// or allocated (PluginTest::Decode checks the latter on every call).
#include <cstdlib>
#include <filesystem>

#include "plugin_test.h"

#ifndef ECG_CRASHERS_DIR
#error "ECG_CRASHERS_DIR names the folder of fuzz regression inputs"
#endif

namespace {

class CrasherReplayTest : public PluginTest {
protected:
    // Replays every file of `inputs` but notes; returns how many it replayed.
    int ReplayFolder(const std::filesystem::path& inputs) {
        int replayed = 0;
        for (const auto& entry : std::filesystem::directory_iterator(inputs)) {
            if (!entry.is_regular_file() || entry.path().extension() == ".md") continue;
            SCOPED_TRACE(entry.path().string());
            Replay(fixture::ReadFile(entry.path().string()));
            ++replayed;
        }
        return replayed;
    }

    void Replay(const fixture::Bytes& bytes) {
        fixture::TempFolder here;
        fixture::WriteFile(here / "IN.ECG", bytes);
        const int asPicture = Decode(here / "IN.ECG");
        EXPECT_TRUE(asPicture == 0 || asPicture == 1 || asPicture == 2) << asPicture;

        fixture::WriteFile(here / "CAT.ECG", fixture::Picture(8, 8));
        fixture::WriteFile(here / "CAT.EPL", bytes);
        EXPECT_EQ(Decode(here / "CAT.ECG"), 1) << "as companion";
        fixture::WriteFile(here / "DOG.ECG", fixture::Picture(8, 8));
        fixture::WriteFile(here / "default.epl", bytes);
        EXPECT_EQ(Decode(here / "DOG.ECG"), 1) << "as default.epl";
    }
};

TEST_F(CrasherReplayTest, EveryKeptInputDecodesCleanly) {
    const std::filesystem::path crashers(ECG_CRASHERS_DIR);
    ASSERT_TRUE(std::filesystem::is_directory(crashers)) << crashers.string();
    ReplayFolder(crashers);
}

// The seed corpus is written by the seed generator in a ctest step of its
// own, which then names it in ECG_SEED_CORPUS.
TEST_F(CrasherReplayTest, EverySeedDecodesCleanly) {
    const char* corpus = std::getenv("ECG_SEED_CORPUS");
    if (corpus == nullptr) GTEST_SKIP() << "ECG_SEED_CORPUS names no seed corpus";
    int replayed = 0;
    for (const char* target : {"probe", "palette", "decode"}) {
        replayed += ReplayFolder(std::filesystem::path(corpus) / target);
    }
    EXPECT_GT(replayed, 100) << "the seed corpus at " << corpus << " is missing or nearly empty";
}

}  // namespace
