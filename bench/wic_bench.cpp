// The WIC decoder timed as a WIC viewer uses it, beside Wine's own PNG
// decoder on the same picture: a file stream, the decoder initialised with
// it, frame 0, CopyPixels of the whole picture in the frame's own format
// (8 bits indexed for both), everything released. The ECG decoder comes
// from the DLL's class factory, the PNG one from WIC by its container
// format, so neither pays for WIC's search of the registry. Run it under
// Wine (Windows paths):
//   wic_bench.exe --prepare PICTURE.ECG OUT.png   the picture as an 8-bit indexed PNG
//   wic_bench.exe --run PICTURE.ECG PICTURE.png   median ms of each, in one run
// The DLL (ecgthumb64.dll or ecgthumb32.dll) is found beside the program.
// Prints one line "ecg_ms=... png_ms=... ratio=..."; exits 0, 1 on a usage
// error, 2 when WIC or the DLL failed.
#include <windows.h>
#include <wincodec.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "bench_common.h"

namespace {

constexpr CLSID kDecoder = {0xc378af48, 0xee99, 0x4d4b, {0xb0, 0x77, 0x52, 0x6d, 0xcd, 0x92, 0x49, 0xbb}};
const wchar_t* const kDll = sizeof(void*) == 8 ? L"ecgthumb64.dll" : L"ecgthumb32.dll";

using GetClassObject = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);

IWICImagingFactory* g_wic = nullptr;
IClassFactory* g_ecg = nullptr;

bool Load() {
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                reinterpret_cast<void**>(&g_wic))))
        return false;
    HMODULE library = LoadLibraryW(kDll);
    if (library == nullptr) return false;
    auto get = reinterpret_cast<GetClassObject>(reinterpret_cast<void*>(GetProcAddress(library, "DllGetClassObject")));
    return get != nullptr && SUCCEEDED(get(kDecoder, IID_IClassFactory, reinterpret_cast<void**>(&g_ecg)));
}

template <typename T>
void Release(T*& object) {
    if (object != nullptr) object->Release();
    object = nullptr;
}

// Frame 0 of the picture at `path`, by our decoder or WIC's PNG one.
IWICBitmapFrameDecode* FrameOf(const wchar_t* path, bool ecg) {
    IWICStream* stream = nullptr;
    IWICBitmapDecoder* decoder = nullptr;
    IWICBitmapFrameDecode* frame = nullptr;
    const bool made = SUCCEEDED(g_wic->CreateStream(&stream)) && SUCCEEDED(stream->InitializeFromFilename(path, GENERIC_READ)) &&
                      (ecg ? SUCCEEDED(g_ecg->CreateInstance(nullptr, IID_IWICBitmapDecoder, reinterpret_cast<void**>(&decoder)))
                           : SUCCEEDED(g_wic->CreateDecoder(GUID_ContainerFormatPng, nullptr, &decoder))) &&
                      SUCCEEDED(decoder->Initialize(stream, WICDecodeMetadataCacheOnDemand)) &&
                      SUCCEEDED(decoder->GetFrame(0, &frame));
    Release(decoder);
    Release(stream);
    if (!made) Release(frame);
    return frame;
}

std::vector<BYTE> g_pixels;

bool DecodeOnce(const wchar_t* path, bool ecg) {
    IWICBitmapFrameDecode* frame = FrameOf(path, ecg);
    UINT width = 0, height = 0;
    const bool done = frame != nullptr && SUCCEEDED(frame->GetSize(&width, &height)) &&
                      (g_pixels.resize(std::size_t{width} * height), true) &&
                      SUCCEEDED(frame->CopyPixels(nullptr, width, static_cast<UINT>(g_pixels.size()), g_pixels.data()));
    Release(frame);
    return done;
}

// The ECG picture's indices and colours (its palette's, found by the file
// stream's name) written as an 8-bit indexed PNG.
bool Prepare(const wchar_t* ecg, const wchar_t* png) {
    IWICBitmapFrameDecode* frame = FrameOf(ecg, true);
    IWICPalette* palette = nullptr;
    IWICStream* out = nullptr;
    IWICBitmapEncoder* encoder = nullptr;
    IWICBitmapFrameEncode* written = nullptr;
    UINT width = 0, height = 0;
    WICPixelFormatGUID format = GUID_WICPixelFormat8bppIndexed;
    const bool done =
        frame != nullptr && SUCCEEDED(frame->GetSize(&width, &height)) &&
        (g_pixels.resize(std::size_t{width} * height), true) &&
        SUCCEEDED(frame->CopyPixels(nullptr, width, static_cast<UINT>(g_pixels.size()), g_pixels.data())) &&
        SUCCEEDED(g_wic->CreatePalette(&palette)) && SUCCEEDED(frame->CopyPalette(palette)) &&
        SUCCEEDED(g_wic->CreateStream(&out)) && SUCCEEDED(out->InitializeFromFilename(png, GENERIC_WRITE)) &&
        SUCCEEDED(g_wic->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder)) &&
        SUCCEEDED(encoder->Initialize(out, WICBitmapEncoderNoCache)) &&
        SUCCEEDED(encoder->CreateNewFrame(&written, nullptr)) && SUCCEEDED(written->Initialize(nullptr)) &&
        SUCCEEDED(written->SetSize(width, height)) && SUCCEEDED(written->SetPixelFormat(&format)) &&
        IsEqualGUID(format, GUID_WICPixelFormat8bppIndexed) && SUCCEEDED(written->SetPalette(palette)) &&
        SUCCEEDED(written->WritePixels(height, width, static_cast<UINT>(g_pixels.size()), g_pixels.data())) &&
        SUCCEEDED(written->Commit()) && SUCCEEDED(encoder->Commit());
    Release(written);
    Release(encoder);
    Release(out);
    Release(palette);
    Release(frame);
    return done;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const bool prepare = argc == 4 && std::wcscmp(argv[1], L"--prepare") == 0;
    const bool run = argc == 4 && std::wcscmp(argv[1], L"--run") == 0;
    if (!prepare && !run) {
        std::fprintf(stderr, "usage: wic_bench.exe --prepare PICTURE.ECG OUT.png | --run PICTURE.ECG PICTURE.png\n");
        return 1;
    }
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 2;
    if (!Load()) {
        std::fprintf(stderr, "wic_bench: %ls or WIC cannot be loaded\n", kDll);
        return 2;
    }
    int status = 0;
    if (prepare) {
        if (!Prepare(argv[2], argv[3])) status = (std::fprintf(stderr, "wic_bench: the PNG was not written\n"), 2);
    } else {
        double ecg = 0, png = 0;
        if (!bench::MedianSeconds([&] { return DecodeOnce(argv[2], true); }, ecg) ||
            !bench::MedianSeconds([&] { return DecodeOnce(argv[3], false); }, png)) {
            std::fprintf(stderr, "wic_bench: a decode failed\n");
            status = 2;
        } else {
            std::printf("ecg_ms=%.2f png_ms=%.2f ratio=%.3f\n", ecg * 1e3, png * 1e3, ecg / png);
        }
    }
    Release(g_ecg);
    Release(g_wic);
    CoUninitialize();
    return status;
}
