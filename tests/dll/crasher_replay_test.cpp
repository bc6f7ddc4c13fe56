// Inputs the fuzzers start from or keep as edges of the formats, fed to the
// built DLL. Plain files go in as a picture, as a picture's companion
// palette and as default.epl; decode inputs (the decode fuzzer's format)
// as the picture and palettes they lay out, with the allocation they
// refuse. The result must be the one the bytes call for, a decoded block
// must hold what they say (block_check.h), and nothing may stay open or
// allocated (PluginTest::Decode checks the latter on every call). A folder
// that holds nothing to replay fails the test.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "block_check.h"
#include "decode_input.h"
#include "plugin_test.h"

#ifndef ECG_CRASHERS_DIR
#error "ECG_CRASHERS_DIR names the folder of fuzz regression inputs"
#endif

namespace {

using fixture::Bytes;

// The files of `folder` but notes, in name order; none when it is missing.
std::vector<std::filesystem::path> InputsIn(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> inputs;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.is_regular_file() && entry.path().extension() != ".md") inputs.push_back(entry.path());
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

class CrasherReplayTest : public PluginTest {
protected:
    // Replays every input of `inputs` with `replay`; returns how many.
    template <typename Replay>
    int ReplayFolder(const std::filesystem::path& inputs, Replay replay) {
        int replayed = 0;
        for (const std::filesystem::path& input : InputsIn(inputs)) {
            SCOPED_TRACE(input.string());
            replay(fixture::ReadFile(input.string()));
            ++replayed;
        }
        return replayed;
    }

    // `bytes` as a picture, as a companion palette and as default.epl.
    void ReplayFile(const Bytes& bytes) {
        fixture::TempFolder here;
        fixture::WriteFile(here / "IN.ECG", bytes);
        CheckDecode(here / "IN.ECG", bytes, ColourTable{}, 0);

        const Bytes picture = fixture::Picture(8, 8);
        const ColourTable colours = model::ColoursOf(&bytes, nullptr);
        {
            SCOPED_TRACE("as companion");
            fixture::WriteFile(here / "CAT.ECG", picture);
            fixture::WriteFile(here / "CAT.EPL", bytes);
            CheckDecode(here / "CAT.ECG", picture, colours, 0);
        }
        SCOPED_TRACE("as default.epl");
        fixture::WriteFile(here / "DOG.ECG", picture);
        fixture::WriteFile(here / "default.epl", bytes);
        CheckDecode(here / "DOG.ECG", picture, colours, 0);
    }

    // A decode fuzzer's input: its files laid out, its allocation refused.
    void ReplayDecodeInput(const Bytes& bytes) {
        const decodeinput::Input input = decodeinput::Parse(bytes.data(), bytes.size());
        const decodeinput::Palettes palettes = decodeinput::PalettesOf(input);
        fixture::TempFolder here;
        fixture::WriteFile(here / "PIC.ECG", input.picture);
        if (palettes.companion) fixture::WriteFile(here / "PIC.EPL", *palettes.companion);
        if (palettes.fallback) fixture::WriteFile(here / "default.epl", *palettes.fallback);
        CheckDecode(here / "PIC.ECG", input.picture, model::ColoursOf(palettes.companion, palettes.fallback),
                    input.failingAllocation);
    }

    // Decodes `path`, holding `picture`, with the n-th allocation refused
    // (0: none), and checks the result and block against the bytes.
    void CheckDecode(const std::string& path, const Bytes& picture, const ColourTable& colours,
                     unsigned failingAllocation) {
        plugin.faults.failAllocation = static_cast<int>(failingAllocation) - 1;
        const int result = Decode(path);
        plugin.faults.failAllocation = -1;
        const model::Tail tail = model::ReadTail(picture);
        if (tail.kind != model::Kind::Image) {
            EXPECT_EQ(result, 2) << "not a picture by its tail";
            return;
        }
        const std::uint64_t blockSize = (std::uint64_t{tail.width} + 3) * tail.height + 1068;
        if (failingAllocation != 0 || blockSize > UINT32_MAX) {
            EXPECT_EQ(result, 0) << "an allocation refused, or a block past 32 bits";
            return;
        }
        // Wine's 32-bit heap may refuse a block of gigabytes; a small one never.
        if (blockSize <= (64u << 20)) {
            EXPECT_EQ(result, 1) << tail.width << " x " << tail.height;
        }
        if (result == 1) {
            EXPECT_EQ(blockcheck::FirstDifference(Block(), BlockSize(), picture, colours), "");
        }
    }
};

TEST_F(CrasherReplayTest, EveryKeptInputDecodesCleanly) {
    const std::filesystem::path crashers(ECG_CRASHERS_DIR);
    const int files = ReplayFolder(crashers / "files", [this](const Bytes& b) { ReplayFile(b); });
    EXPECT_GT(files, 0) << "no kept file in " << (crashers / "files").string();
    const int decodes = ReplayFolder(crashers / "decode", [this](const Bytes& b) { ReplayDecodeInput(b); });
    EXPECT_GT(decodes, 0) << "no kept decode input in " << (crashers / "decode").string();
}

// The seed corpus is written by the seed generator in a ctest step of its
// own, which then names it in ECG_SEED_CORPUS.
TEST_F(CrasherReplayTest, EverySeedDecodesCleanly) {
    const char* corpus = std::getenv("ECG_SEED_CORPUS");
    if (corpus == nullptr) GTEST_SKIP() << "ECG_SEED_CORPUS names no seed corpus";
    const std::filesystem::path seeds(corpus);
    int files = 0;
    for (const char* target : {"probe", "palette"})
        files += ReplayFolder(seeds / target, [this](const Bytes& b) { ReplayFile(b); });
    const int decodes = ReplayFolder(seeds / "decode", [this](const Bytes& b) { ReplayDecodeInput(b); });
    EXPECT_GT(files, 100) << "the seed corpus at " << corpus << " is missing or nearly empty";
    EXPECT_GT(decodes, 20) << "the decode seeds at " << corpus << " are missing or nearly empty";
}

}  // namespace
