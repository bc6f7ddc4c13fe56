// The Windows side of the benchmark: loads ecgload.dll as a host does,
// times _DPDecode against the floor read into a GlobalAlloc(GPTR) block,
// and releases every block with GlobalFree. Run it under Wine:
//   ecg_bench_dll.exe --run FOLDER SIZE decode|floor   (FOLDER a Windows path)
// The DLL is found beside the program. Prints one result line; exits 0, 1
// on a usage error, 2 when the DLL cannot be loaded or a decode fails.
#include <windows.h>

#include "bench_common.h"
#include "windows_block.h"
#include "plugin/plugin_api.h"

namespace {

using DecodeFunction = int(PLUGIN_CALL*)(const char*, DecodeRecord*);

DecodeFunction LoadDecode() {
    HMODULE library = LoadLibraryA("ecgload.dll");
    if (library == nullptr) return nullptr;
    return reinterpret_cast<DecodeFunction>(reinterpret_cast<void*>(GetProcAddress(library, "_DPDecode")));
}

bool DecodeOnce(DecodeFunction decode, const bench::Run& run) {
    DecodeRecord record{};
    record.size = kDecodeRecordSize;
    if (decode(bench::PicturePath(run.folder, run.size).c_str(), &record) != DecodeSucceeded) return false;
    bench::ReleaseGlobal(record.headerTable[0]);
    bench::ReleaseGlobal(record.bitsTable);
    bench::ReleaseGlobal(record.headerTable);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    bench::Run run;
    if (!bench::ParseRun(argc, argv, 1, run)) {
        const bool help = argc == 2 && std::strcmp(argv[1], "--help") == 0;
        std::fprintf(help ? stdout : stderr, "usage: ecg_bench_dll --run FOLDER 512|1024|4096 decode|floor\n");
        return help ? 0 : 1;
    }
    const DecodeFunction decode = LoadDecode();
    if (decode == nullptr) {
        std::fprintf(stderr, "ecg_bench_dll: ecgload.dll: cannot load it or find _DPDecode\n");
        return 2;
    }
    const long baseKib = bench::PeakKib();
    double seconds = 0;
    const bool done = run.floor ? bench::MedianSeconds([&] { return bench::ReadFloor(run, bench::AllocateGlobal, bench::ReleaseGlobal); }, seconds)
                                : bench::MedianSeconds([&] { return DecodeOnce(decode, run); }, seconds);
    if (!done) {
        std::fprintf(stderr, "ecg_bench_dll: %s: the %s failed\n", bench::PicturePath(run.folder, run.size).c_str(),
                     run.floor ? "read" : "decode");
        return 2;
    }
    bench::PrintResult("dll-wine", run, seconds, baseKib, bench::PeakKib());
    return 0;
}
