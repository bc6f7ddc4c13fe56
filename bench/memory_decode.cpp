// The native half of scripts/bench --browser: the portable decode of one
// picture file already in memory (MemorySource, top-down rows), as the
// browser's wasm module runs it, timed over RUNS decodes.
//   ecg_bench_memory PICTURE RUNS    prints the median milliseconds
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "decode/ecg_decode.h"
#include "decode/memory_source.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: ecg_bench_memory PICTURE RUNS\n");
        return 1;
    }
    std::ifstream file(argv[1], std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const int runs = std::max(1, std::atoi(argv[2]));
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        MemorySource source(bytes.data(), bytes.size());
        EcgPicture picture = ReadEcgPicture(source, nullptr, GreyRampTable());
        if (picture.status != EcgStatus::Decoded) {
            std::fprintf(stderr, "ecg_bench_memory: %s is not an ECG picture\n", argv[1]);
            return 2;
        }
        // A fresh buffer each run, as the wasm side allocates one per decode.
        std::vector<std::uint8_t> rows(static_cast<std::size_t>(PixelCount(picture)));
        ReadEcgRows(source, picture, TopDownRows(rows.data(), picture.width));
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    std::printf("%.3f\n", times[times.size() / 2]);
    return 0;
}
