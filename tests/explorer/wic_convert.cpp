// A WIC program as a user's viewer is one: it opens a picture by name
// through whatever decoder WIC finds for it, converts frame 0 to 32-bit
// BGRA with WICConvertBitmapSource and saves that through WIC's PNG
// encoder, so the release test can compare the pixels with the converter's.
//   wic_convert.exe PICTURE OUT.png      (Windows paths)
// Exits 0 when written, 1 on a usage error, 2 when WIC failed (the step and
// its HRESULT on stderr).
#include <wincodec.h>

#include <cstdio>
#include <cwchar>
#include <vector>

#include "thumbnail_client.h"

namespace {

int Failed(const char* step, HRESULT hr) {
    std::fprintf(stderr, "wic_convert: %s failed: 0x%08lx\n", step, static_cast<unsigned long>(hr));
    return 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: wic_convert.exe PICTURE OUT.png\n");
        return 1;
    }
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 2;
    int status = 0;
    {
        Com<IWICImagingFactory> factory;
        Com<IWICBitmapDecoder> decoder;
        Com<IWICBitmapFrameDecode> frame;
        Com<IWICBitmapSource> converted;
        Com<IWICStream> out;
        Com<IWICBitmapEncoder> encoder;
        Com<IWICBitmapFrameEncode> written;
        UINT width = 0, height = 0;
        HRESULT hr;
        WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGRA;
        std::vector<BYTE> pixels;
        if (FAILED(hr = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                         factory.OutVoid())))
            status = Failed("CoCreateInstance(WICImagingFactory)", hr);
        else if (FAILED(hr = factory->CreateDecoderFromFilename(argv[1], nullptr, GENERIC_READ,
                                                                 WICDecodeMetadataCacheOnDemand, decoder.Out())))
            status = Failed("CreateDecoderFromFilename", hr);
        else if (FAILED(hr = decoder->GetFrame(0, frame.Out())))
            status = Failed("GetFrame", hr);
        else if (FAILED(hr = WICConvertBitmapSource(GUID_WICPixelFormat32bppBGRA, frame.Get(), converted.Out())))
            status = Failed("WICConvertBitmapSource", hr);
        else if (FAILED(hr = converted->GetSize(&width, &height)))
            status = Failed("GetSize", hr);
        else if ((pixels.resize(std::size_t{width} * height * 4),
                  FAILED(hr = converted->CopyPixels(nullptr, width * 4, static_cast<UINT>(pixels.size()), pixels.data()))))
            status = Failed("CopyPixels", hr);
        else if (FAILED(hr = factory->CreateStream(out.Out())) ||
                 FAILED(hr = out->InitializeFromFilename(argv[2], GENERIC_WRITE)))
            status = Failed("opening the output", hr);
        else if (FAILED(hr = factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.Out())) ||
                 FAILED(hr = encoder->Initialize(out.Get(), WICBitmapEncoderNoCache)) ||
                 FAILED(hr = encoder->CreateNewFrame(written.Out(), nullptr)) ||
                 FAILED(hr = written->Initialize(nullptr)) || FAILED(hr = written->SetSize(width, height)) ||
                 FAILED(hr = written->SetPixelFormat(&format)) ||
                 FAILED(hr = written->WritePixels(height, width * 4, static_cast<UINT>(pixels.size()), pixels.data())) ||
                 FAILED(hr = written->Commit()) || FAILED(hr = encoder->Commit()))
            status = Failed("writing the PNG", hr);
    }
    CoUninitialize();
    return status;
}
