// Every input the fuzzers ever found troublesome, fed to the built DLL as a
// picture, as a picture's companion palette and as default.epl. Whatever the
// bytes, the call must answer 0, 1 or 2 and leave nothing open or allocated.
#include <filesystem>

#include "plugin_test.h"

#ifndef ECG_CRASHERS_DIR
#error "ECG_CRASHERS_DIR names the folder of fuzz regression inputs"
#endif

namespace {

class CrasherReplayTest : public PluginTest {};

TEST_F(CrasherReplayTest, EveryKeptInputDecodesCleanly) {
    const std::filesystem::path crashers(ECG_CRASHERS_DIR);
    ASSERT_TRUE(std::filesystem::is_directory(crashers)) << crashers.string();
    for (const auto& entry : std::filesystem::directory_iterator(crashers)) {
        if (!entry.is_regular_file() || entry.path().extension() == ".md") continue;
        SCOPED_TRACE(entry.path().filename().string());
        const fixture::Bytes bytes = fixture::ReadFile(entry.path().string());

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
}

}  // namespace
