// The native half of scripts/bench --browser: the portable decode of one
// picture file already in memory (MemorySource, top-down rows), as the
// browser's wasm module runs it, timed over RUNS decodes; with "rgba", the
// rows are also widened to RGBA through a 256-entry table, as the module
// does for a canvas, for a like-for-like figure.
//   ecg_bench_memory PICTURE RUNS [rgba]    prints the median milliseconds
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "decode/ecg_decode.h"
#include "decode/memory_source.h"

int main(int argc, char** argv) {
    const bool rgba = argc == 4 && std::strcmp(argv[3], "rgba") == 0;
    if (argc != 3 && !rgba) {
        std::fprintf(stderr, "usage: ecg_bench_memory PICTURE RUNS [rgba]\n");
        return 1;
    }
    std::ifstream file(argv[1], std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const int runs = std::max(1, std::atoi(argv[2]));
    std::vector<double> times;
    volatile std::uint32_t sink = 0;  // so the widening is not left out
    std::vector<std::uint32_t> out;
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
        if (rgba) {
            std::uint32_t table[256];
            for (unsigned c = 0; c < 256; ++c) {
                const ColourEntry& e = picture.colours.entries[c];
                table[c] = std::uint32_t{e.red} | std::uint32_t{e.green} << 8 | std::uint32_t{e.blue} << 16 | 0xFF000000u;
            }
            // The module's memory is reused from one decode to the next; so
            // is this block, so no run pays for fresh pages.
            out.resize(rows.size());
            for (std::size_t p = 0; p < rows.size(); ++p) out[p] = table[rows[p]];
            sink += out[out.size() / 2];
        }
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    std::printf("%.3f\n", times[times.size() / 2]);
    return 0;
}
