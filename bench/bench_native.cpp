// The native side of the benchmark: the one decode the DLL runs, into a
// calloc'd bottom-up bitmap as the DLL's block holds it, against the floor; and the writer of the benchmark
// pictures both sides read, and of the converter's batch.
//   ecg_bench --prepare FOLDER            writes P512/P1024/P4096 .ECG and .EPL
//   ecg_bench --prepare-batch FOLDER      writes B000..B199 .ECG and .EPL, 512 x 512
//   ecg_bench --prepare-small FOLDER N    writes S0000.. .ECG and .EPL, N of 64 x 64
//   ecg_bench --run FOLDER SIZE decode|floor
// Prints one result line; exits 0, 1 on a usage error, 2 when a file cannot
// be written or a decode fails.
#include <sys/resource.h>

#include <filesystem>

#include "bench_common.h"
#include "eel_fixture.h"
#include "decode/ecg_decode.h"
#include "decode/file_source.h"

namespace {

void* Allocate(std::uint32_t bytes) { return std::calloc(bytes == 0 ? 1 : bytes, 1); }
void Release(void* block) { std::free(block); }

long PeakKib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;  // KiB on Linux
}

bool WriteAll(const std::string& path, const fixture::Bytes& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

int Prepare(const std::string& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    for (std::uint16_t size : bench::kSizes) {
        const std::string picture = bench::PicturePath(folder, size);
        const std::string palette = bench::PalettePath(folder, size);
        if (!WriteAll(picture, fixture::Picture(size, size)) ||
            !WriteAll(palette, fixture::EelPalette(16, 16, fixture::Words(256)))) {
            std::fprintf(stderr, "ecg_bench: %s: cannot write the benchmark files\n", folder.c_str());
            return 2;
        }
    }
    return 0;
}

// The converter's batch: pictures of one size, each with its own palette.
constexpr int kBatchPictures = 200;
constexpr std::uint16_t kBatchSize = 512;

int PrepareBatch(const std::string& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    const fixture::Bytes picture = fixture::Picture(kBatchSize, kBatchSize);
    for (int i = 0; i < kBatchPictures; ++i) {
        char stem[16];
        std::snprintf(stem, sizeof stem, "/B%03d", i);
        const auto palette = fixture::EelPalette(16, 16, fixture::Words(256, static_cast<std::uint32_t>(i)));
        if (!WriteAll(folder + stem + ".ECG", picture) || !WriteAll(folder + stem + ".EPL", palette)) {
            std::fprintf(stderr, "ecg_bench: %s: cannot write the batch\n", folder.c_str());
            return 2;
        }
    }
    return 0;
}

// The batch of scripts/bench --wine-batch: `count` small pictures, each with
// its own palette, where the cost per file outweighs the decode.
constexpr std::uint16_t kSmallSize = 64;

int PrepareSmall(const std::string& folder, long count) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    for (long i = 0; i < count; ++i) {
        char stem[32];  // room for any long
        std::snprintf(stem, sizeof stem, "/S%04ld", i);
        const auto seed = static_cast<std::uint32_t>(i);
        const auto palette = fixture::EelPalette(16, 16, fixture::Words(256, seed));
        if (!WriteAll(folder + stem + ".ECG", fixture::Picture(kSmallSize, kSmallSize)) ||
            !WriteAll(folder + stem + ".EPL", palette)) {
            std::fprintf(stderr, "ecg_bench: %s: cannot write the small batch\n", folder.c_str());
            return 2;
        }
    }
    return 0;
}

// One decode as the DLL does it, into rows padded to 4 bytes, bottom-up,
// in zero-filled memory released afterwards.
bool DecodeOnce(const bench::Run& run) {
    const std::string path = bench::PicturePath(run.folder, run.size);
    NamedFileSource file(path.c_str());
    const ColourTable black{};
    EcgPicture picture = ReadEcgPicture(file, path.c_str(), black);
    if (picture.status != EcgStatus::Decoded) return false;
    const std::size_t stride = (std::size_t{picture.width} + 3u) & ~std::size_t{3};
    auto* pixels = static_cast<std::uint8_t*>(Allocate(static_cast<std::uint32_t>(stride * picture.height)));
    if (pixels == nullptr) return false;
    const bool read = ReadEcgRows(file, picture, BottomUpRows(pixels, stride, picture.height)) == EcgStatus::Decoded;
    Release(pixels);
    return read;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--prepare") == 0) return Prepare(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "--prepare-batch") == 0) return PrepareBatch(argv[2]);
    if (argc == 4 && std::strcmp(argv[1], "--prepare-small") == 0) {
        const long count = std::strtol(argv[3], nullptr, 10);
        if (count > 0 && count <= 9999) return PrepareSmall(argv[2], count);
    }
    bench::Run run;
    if (!bench::ParseRun(argc, argv, 1, run)) {
        std::fprintf(argc == 2 && std::strcmp(argv[1], "--help") == 0 ? stdout : stderr,
                     "usage: ecg_bench --prepare FOLDER | --prepare-batch FOLDER |\n"
                     "       --prepare-small FOLDER COUNT |\n"
                     "       --run FOLDER 512|1024|4096 decode|floor\n");
        return argc == 2 && std::strcmp(argv[1], "--help") == 0 ? 0 : 1;
    }
    const long baseKib = PeakKib();
    double seconds = 0;
    const bool done = run.floor ? bench::MedianSeconds([&] { return bench::ReadFloor(run, Allocate, Release); }, seconds)
                                : bench::MedianSeconds([&] { return DecodeOnce(run); }, seconds);
    if (!done) {
        std::fprintf(stderr, "ecg_bench: %s: the %s failed\n", bench::PicturePath(run.folder, run.size).c_str(),
                     run.floor ? "read" : "decode");
        return 2;
    }
    bench::PrintResult("native", run, seconds, baseKib, PeakKib());
    return 0;
}
