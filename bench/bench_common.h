// What the two benchmark programs share: the names of the benchmark
// pictures, the command line, the timing of repeated runs and the floor
// (the same bytes read with fopen/fread into a block of the same size),
// and the one result line scripts/bench turns into a table.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace bench {

constexpr std::uint16_t kSizes[] = {512, 1024, 4096};

inline std::string PicturePath(const std::string& folder, unsigned size) {
    return folder + "/P" + std::to_string(size) + ".ECG";
}
inline std::string PalettePath(const std::string& folder, unsigned size) {
    return folder + "/P" + std::to_string(size) + ".EPL";
}

// (width + 3) x height + 1068: the decoded block, which the floor also uses.
inline std::uint32_t BlockSize(std::uint16_t size) { return (size + 3u) * size + 1068u; }

struct Run {
    std::string folder;
    std::uint16_t size = 0;
    bool floor = false;  // otherwise decode
};

// --run FOLDER SIZE decode|floor; false, with a message, for anything else.
inline bool ParseRun(int argc, char** argv, int first, Run& run) {
    if (argc - first != 4 || std::strcmp(argv[first], "--run") != 0) return false;
    run.folder = argv[first + 1];
    const unsigned long size = std::strtoul(argv[first + 2], nullptr, 10);
    const std::string mode = argv[first + 3];
    if (std::find(std::begin(kSizes), std::end(kSizes), size) == std::end(kSizes) ||
        (mode != "decode" && mode != "floor")) {
        std::fprintf(stderr, "bench: size must be 512, 1024 or 4096 and mode decode or floor\n");
        return false;
    }
    run.size = static_cast<std::uint16_t>(size);
    run.floor = mode == "floor";
    return true;
}

// Median seconds of one call of `once` (which returns false on failure),
// after a warm-up call, over at least ten calls and about two seconds.
template <typename Once>
bool MedianSeconds(Once once, double& median) {
    using Clock = std::chrono::steady_clock;
    if (!once()) return false;
    std::vector<double> seconds;
    double total = 0;
    while (seconds.size() < 10 || (total < 2.0 && seconds.size() < 2000)) {
        const auto start = Clock::now();
        if (!once()) return false;
        seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        total += seconds.back();
    }
    std::sort(seconds.begin(), seconds.end());
    median = seconds[seconds.size() / 2];
    return true;
}

// The floor: the palette's colour words and the picture's pixel bytes,
// each in one fread, into a fresh block of the decoded block's size.
inline bool ReadFloor(const Run& run, void* (*allocate)(std::uint32_t), void (*release)(void*)) {
    std::FILE* palette = std::fopen(PalettePath(run.folder, run.size).c_str(), "rb");
    std::FILE* picture = std::fopen(PicturePath(run.folder, run.size).c_str(), "rb");
    auto* block = static_cast<std::uint8_t*>(allocate(BlockSize(run.size)));
    const std::size_t pixels = std::size_t{run.size} * run.size;
    const bool read = palette != nullptr && picture != nullptr && block != nullptr &&
                      std::fread(block + 40, 1, 512, palette) == 512 &&
                      std::fread(block + 1068, 1, pixels, picture) == pixels;
    if (block != nullptr) release(block);
    if (picture != nullptr) std::fclose(picture);
    if (palette != nullptr) std::fclose(palette);
    return read;
}

// One line of key=value pairs; memory in KiB.
inline void PrintResult(const char* platform, const Run& run, double seconds, long baseKib, long peakKib) {
    const double megabytes = double(run.size) * run.size / 1e6;
    std::printf("platform=%s size=%u mode=%s ms=%.3f mbps=%.1f block_kib=%u base_kib=%ld peak_kib=%ld\n",
                platform, run.size, run.floor ? "floor" : "decode", seconds * 1e3, megabytes / seconds,
                (BlockSize(run.size) + 1023u) / 1024u, baseKib, peakKib);
}

}  // namespace bench
