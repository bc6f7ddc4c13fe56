#include "wic_client.h"

#include <shlwapi.h>

#include <sstream>

HRESULT MakeFactory(Com<IWICImagingFactory>& factory) {
    return CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                            factory.OutVoid());
}

Shown ShowFrame(IWICBitmapDecoder* decoder) {
    Shown shown;
    Com<IWICBitmapFrameDecode> frame;
    Com<IWICBitmapSource> converted;
    if (FAILED(shown.hr = decoder->GetContainerFormat(&shown.container))) return shown;
    if (FAILED(shown.hr = decoder->GetFrame(0, frame.Out()))) return shown;
    if (FAILED(shown.hr = WICConvertBitmapSource(GUID_WICPixelFormat32bppBGRA, frame.Get(), converted.Out())))
        return shown;
    if (FAILED(shown.hr = converted->GetSize(&shown.width, &shown.height))) return shown;
    shown.pixels.assign(std::size_t{shown.width} * shown.height, 0xA5A5A5A5u);
    const UINT stride = shown.width * 4;
    shown.hr = converted->CopyPixels(nullptr, stride, static_cast<UINT>(shown.pixels.size() * 4),
                                     reinterpret_cast<BYTE*>(shown.pixels.data()));
    for (std::uint32_t& pixel : shown.pixels) pixel &= 0x00FFFFFFu;
    return shown;
}

Shown ShowFile(const std::string& path) {
    Shown shown;
    Com<IWICImagingFactory> factory;
    Com<IWICBitmapDecoder> decoder;
    if (FAILED(shown.hr = MakeFactory(factory))) return shown;
    shown.hr = factory->CreateDecoderFromFilename(Wide(path).c_str(), nullptr, GENERIC_READ,
                                                  WICDecodeMetadataCacheOnDemand, decoder.Out());
    if (FAILED(shown.hr)) return shown;
    return ShowFrame(decoder.Get());
}

HRESULT MemoryStream(const std::vector<std::uint8_t>& bytes, Com<IStream>& stream) {
    stream.Out()[0] = SHCreateMemStream(bytes.data(), static_cast<UINT>(bytes.size()));
    return stream ? S_OK : E_OUTOFMEMORY;
}

Shown ShowBytes(const std::vector<std::uint8_t>& bytes) {
    Shown shown;
    Com<IWICImagingFactory> factory;
    Com<IStream> stream;
    Com<IWICBitmapDecoder> decoder;
    if (FAILED(shown.hr = MakeFactory(factory)) || FAILED(shown.hr = MemoryStream(bytes, stream))) return shown;
    shown.hr = factory->CreateDecoderFromStream(stream.Get(), nullptr, WICDecodeMetadataCacheOnDemand, decoder.Out());
    if (FAILED(shown.hr)) return shown;
    return ShowFrame(decoder.Get());
}

std::string DifferenceFrom(const Shown& shown, UINT width, UINT height, const ColourTable& colours,
                           std::uint8_t (*index)(std::uint32_t, std::uint32_t)) {
    std::ostringstream out;
    out << std::hex;
    if (shown.hr != S_OK) return (out << "the client got 0x" << static_cast<unsigned long>(shown.hr), out.str());
    if (!IsEqualGUID(shown.container, kTestEcgFormat)) return "another decoder than the ECG one took it";
    if (shown.width != width || shown.height != height) {
        out << std::dec << "size " << shown.width << " x " << shown.height << ", expected " << width << " x " << height;
        return out.str();
    }
    for (UINT y = 0; y < height; ++y)
        for (UINT x = 0; x < width; ++x) {
            const std::uint32_t expected = Rgb(colours.entries[index(x, y)]);
            const std::uint32_t got = shown.pixels[std::size_t{y} * width + x];
            if (got != expected) {
                out << "pixel (" << std::dec << x << ", " << y << ") is 0x" << std::hex << got << ", expected 0x"
                    << expected;
                return out.str();
            }
        }
    return "";
}
