// The tests' own small WIC client: decoders made as WIC programs make them
// (by file name, from a stream, through the registry's list of decoders)
// or straight from the built DLL's class factory, and a frame's pixels read
// back as WIC programs read them: converted to 32-bit BGRA by
// WICConvertBitmapSource, or as the frame's own indices.
#pragma once

#include <wincodec.h>

#include <cstdint>
#include <string>
#include <vector>

#include "thumbnail_client.h"

// The decoder's class id and container format as the tests write them down.
constexpr CLSID kTestDecoderClsid = {0xc378af48, 0xee99, 0x4d4b, {0xb0, 0x77, 0x52, 0x6d, 0xcd, 0x92, 0x49, 0xbb}};
constexpr GUID kTestEcgFormat = {0x5613298d, 0xdfa9, 0x4a2f, {0xb5, 0x00, 0xc3, 0x6b, 0xda, 0xdc, 0xda, 0x9b}};

HRESULT MakeFactory(Com<IWICImagingFactory>& factory);

// What a frame showed: the HRESULT of the first step that failed, else its
// size, container format and pixels (0x00RRGGBB, top row first).
struct Shown {
    HRESULT hr = E_FAIL;
    GUID container = {};
    UINT width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
};

// Frame 0 of `decoder` through WICConvertBitmapSource to 32bppBGRA.
Shown ShowFrame(IWICBitmapDecoder* decoder);
// The picture at `path` (UTF-8) through CreateDecoderFromFilename.
Shown ShowFile(const std::string& path);
// `bytes` through CreateDecoderFromStream on a nameless memory stream.
Shown ShowBytes(const std::vector<std::uint8_t>& bytes);

// A stream over a copy of `bytes` whose Stat gives no name.
HRESULT MemoryStream(const std::vector<std::uint8_t>& bytes, Com<IStream>& stream);

// The first way `shown` differs from a width x height picture whose pixel
// (x, y) is colours[index(x, y)]; "" when it does not.
std::string DifferenceFrom(const Shown& shown, UINT width, UINT height, const ColourTable& colours,
                           std::uint8_t (*index)(std::uint32_t, std::uint32_t));
