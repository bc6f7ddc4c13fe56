// The Explorer thumbnail handler timed as Explorer uses it, one picture at
// a time: a handler from the DLL's class factory, initialised with the
// picture's path, GetThumbnail for a 256 x 256 square, the bitmap deleted,
// the handler released. Beside it the same floor as ecg_bench_dll (the
// bytes read into a block). Run it under Wine:
//   explorer_bench.exe --run FOLDER SIZE decode|floor   (FOLDER a Windows path)
// The DLL (ecgthumb64.dll or ecgthumb32.dll, as the program's own width)
// is found beside the program. Prints one result line; exits 0, 1 on a
// usage error, 2 when the DLL cannot be loaded or a thumbnail fails.
#include <windows.h>
#include <objbase.h>
#include <shobjidl.h>
#include <thumbcache.h>

#include <cwchar>

#include "bench_common.h"
#include "windows_block.h"

extern "C" const IID IID_IThumbnailProvider = {
    0xe357fccd, 0xa995, 0x4576, {0xb0, 0x1f, 0x23, 0x46, 0x30, 0x15, 0x4e, 0x96}};

namespace {

constexpr CLSID kHandler = {0x17e96a44, 0xf417, 0x4da9, {0x9c, 0xb7, 0x51, 0x2a, 0xdf, 0xc4, 0x50, 0x31}};
const wchar_t* const kDll = sizeof(void*) == 8 ? L"ecgthumb64.dll" : L"ecgthumb32.dll";

using GetClassObject = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);

IClassFactory* LoadFactory() {
    HMODULE library = LoadLibraryW(kDll);
    if (library == nullptr) return nullptr;
    auto get = reinterpret_cast<GetClassObject>(reinterpret_cast<void*>(GetProcAddress(library, "DllGetClassObject")));
    IClassFactory* factory = nullptr;
    if (get == nullptr || FAILED(get(kHandler, IID_IClassFactory, reinterpret_cast<void**>(&factory)))) return nullptr;
    return factory;
}

bool ThumbnailOnce(IClassFactory* factory, const wchar_t* path) {
    IThumbnailProvider* provider = nullptr;
    if (FAILED(factory->CreateInstance(nullptr, IID_IThumbnailProvider, reinterpret_cast<void**>(&provider))))
        return false;
    IInitializeWithFile* file = nullptr;
    HBITMAP bitmap = nullptr;
    WTS_ALPHATYPE alpha;
    const bool done = SUCCEEDED(provider->QueryInterface(IID_IInitializeWithFile, reinterpret_cast<void**>(&file))) &&
                      SUCCEEDED(file->Initialize(path, STGM_READ)) &&
                      SUCCEEDED(provider->GetThumbnail(256, &bitmap, &alpha));
    if (bitmap != nullptr) DeleteObject(bitmap);
    if (file != nullptr) file->Release();
    provider->Release();
    return done;
}

}  // namespace

int main(int argc, char** argv) {
    bench::Run run;
    if (!bench::ParseRun(argc, argv, 1, run)) {
        const bool help = argc == 2 && std::strcmp(argv[1], "--help") == 0;
        std::fprintf(help ? stdout : stderr, "usage: explorer_bench --run FOLDER 512|1024|4096 decode|floor\n");
        return help ? 0 : 1;
    }
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 2;
    IClassFactory* factory = LoadFactory();
    if (factory == nullptr) {
        std::fprintf(stderr, "explorer_bench: %ls: cannot load it or get its class factory\n", kDll);
        return 2;
    }
    const std::string picture = bench::PicturePath(run.folder, run.size);
    wchar_t path[MAX_PATH];
    if (MultiByteToWideChar(CP_ACP, 0, picture.c_str(), -1, path, MAX_PATH) == 0) return 1;
    const long baseKib = bench::PeakKib();
    double seconds = 0;
    const bool done = run.floor ? bench::MedianSeconds([&] { return bench::ReadFloor(run, bench::AllocateGlobal, bench::ReleaseGlobal); }, seconds)
                                : bench::MedianSeconds([&] { return ThumbnailOnce(factory, path); }, seconds);
    if (!done) {
        std::fprintf(stderr, "explorer_bench: %s: the %s failed\n", picture.c_str(), run.floor ? "read" : "thumbnail");
        return 2;
    }
    bench::PrintResult(sizeof(void*) == 8 ? "explorer-wine64" : "explorer-wine32", run, seconds, baseKib, bench::PeakKib());
    factory->Release();
    CoUninitialize();
    return 0;
}
