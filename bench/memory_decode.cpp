// The native half of scripts/bench --browser: the portable decode of one
// picture file already in memory (MemorySource), as the browser's wasm
// module runs it, timed over RUNS runs; and this machine's floor under the
// module's whole path, so a ratio can be read against what no code can
// beat. WAY is one of:
//   indices  the decode to palette indices, top-down, into a fresh block
//   rgba     the decode to RGBA for a canvas through the module's own row
//            sink (integrations/web/rgba_rows.cpp), into a block kept from
//            run to run as the module's memory is
//   fill     memset of that RGBA block with a non-zero byte: writing the
//            RGBA alone (zeros may cost less than real bytes, so the
//            floor would sit below what any decode can reach)
//   copy     memcpy of the picture's indices into a block of their size:
//            the bytes moved once, as into the module
//   lookup   every index through a 256-entry table of 32-bit colours into
//            one row's room: the colour lookup alone, with no memory to
//            write behind it
//   ecg_bench_memory PICTURE RUNS [WAY]    prints the median milliseconds
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "decode/ecg_decode.h"
#include "decode/memory_source.h"
#include "rgba_rows.h"

namespace {

volatile std::uint32_t g_sink = 0;  // so no result is left out

// One row, on its own so that the compiler sees the loop alone.
__attribute__((noinline)) void LookUpRow(const std::uint8_t* __restrict in, std::size_t width,
                                         const std::uint32_t* __restrict table, std::uint32_t* __restrict row) {
    for (std::size_t x = 0; x < width; ++x) row[x] = table[in[x]];
}

// The table is rebuilt each run from data the compiler cannot see through.
void LookUp(const std::uint8_t* indices, std::size_t width, std::size_t height, std::uint32_t* row) {
    std::uint32_t table[256];
    const std::uint32_t seed = g_sink;
    for (unsigned c = 0; c < 256; ++c) table[c] = (c + seed) * 0x010101u | 0xFF000000u;
    for (std::size_t y = 0; y < height; ++y) LookUpRow(indices + y * width, width, table, row);
    g_sink += row[width / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const std::string way = argc == 4 ? argv[3] : "indices";
    const char* const ways[] = {"indices", "rgba", "fill", "copy", "lookup"};
    if ((argc != 3 && argc != 4) || std::find(std::begin(ways), std::end(ways), way) == std::end(ways)) {
        std::fprintf(stderr, "usage: ecg_bench_memory PICTURE RUNS [indices|rgba|fill|copy|lookup]\n");
        return 1;
    }
    std::ifstream file(argv[1], std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const int runs = std::max(1, std::atoi(argv[2]));
    MemorySource probe(bytes.data(), bytes.size());
    const EcgPicture first = ReadEcgPicture(probe, nullptr, GreyRampTable());
    if (first.status != EcgStatus::Decoded || PixelCount(first) == 0) {
        std::fprintf(stderr, "ecg_bench_memory: %s is not an ECG picture with pixels\n", argv[1]);
        return 2;
    }
    const std::size_t pixels = static_cast<std::size_t>(PixelCount(first));
    if (bytes.size() < pixels) {
        std::fprintf(stderr, "ecg_bench_memory: %s is shorter than its pixels\n", argv[1]);
        return 2;
    }
    // Blocks of the module's kind, kept from run to run, so no run pays for
    // fresh pages.
    std::vector<std::uint8_t> rgba(way == "rgba" || way == "fill" ? pixels * 4 : 0);
    std::vector<std::uint8_t> copied(way == "copy" ? pixels : 0);
    std::vector<std::uint32_t> row(way == "lookup" ? first.width : 0);
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        if (way == "fill") {
            std::memset(rgba.data(), static_cast<int>(0x80u | (g_sink & 0x7Fu)), rgba.size());
            // A floor of zeros measures less than the work it stands for.
            if (rgba.front() == 0 || rgba[rgba.size() / 2] == 0 || rgba.back() == 0) {
                std::fprintf(stderr, "ecg_bench_memory: the fill floor wrote zeros\n");
                return 2;
            }
            g_sink += rgba[rgba.size() / 2];
        } else if (way == "copy") {
            std::memcpy(copied.data(), bytes.data(), pixels);
            g_sink += copied[pixels / 2];
        } else if (way == "lookup") {
            LookUp(bytes.data(), first.width, first.height, row.data());
        } else {
            MemorySource source(bytes.data(), bytes.size());
            EcgPicture picture = ReadEcgPicture(source, nullptr, GreyRampTable());
            if (way == "rgba") {
                if (!ReadRgbaRows(source, picture, rgba.data())) return 2;
                g_sink += rgba[rgba.size() / 2];
            } else {
                // A fresh buffer each run, as the wasm side allocates one per decode.
                std::vector<std::uint8_t> rows(pixels);
                ReadEcgRows(source, picture, TopDownRows(rows.data(), picture.width));
                g_sink += rows[pixels / 2];
            }
        }
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    std::printf("%.3f\n", times[times.size() / 2]);
    return 0;
}
