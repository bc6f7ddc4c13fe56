// The WIC decoder. WicDecoder.*: through the built DLL's own class factory
// (no registration needed), its calling rules and CopyPixels' arguments.
// ThroughWic.*: as WIC programs find it once regsvr32 or the installer has
// registered it (run by registration_test.sh and the release test), by file
// name and from a nameless stream, beside Wine's own decoders.
// WicUnregistered.*: after unregistering, WIC finds no ECG decoder.
#include <shlwapi.h>

#include <cstdint>
#include <string>
#include <vector>

#include "eel_model.h"
#include "failing_stream.h"
#include "fixture_gtest.h"
#include "wic_client.h"

namespace {

using fixture::Bytes;

constexpr BYTE kPattern = 0xA5;  // what a caller's buffer held before

HRESULT DecoderFromDll(Com<IWICBitmapDecoder>& decoder) {
    Com<IClassFactory> factory;
    const HRESULT hr = FactoryFromDll(kTestDecoderClsid, factory);
    if (FAILED(hr)) return hr;
    return factory->CreateInstance(nullptr, IID_IWICBitmapDecoder, decoder.OutVoid());
}

// A decoder of the DLL's, initialised with `stream`, and its frame.
struct Opened {
    HRESULT hr = E_FAIL;
    Com<IWICBitmapDecoder> decoder;
    Com<IWICBitmapFrameDecode> frame;
};

void Open(IStream* stream, Opened& opened) {
    if (FAILED(opened.hr = DecoderFromDll(opened.decoder))) return;
    if (FAILED(opened.hr = opened.decoder->Initialize(stream, WICDecodeMetadataCacheOnDemand))) return;
    opened.hr = opened.decoder->GetFrame(0, opened.frame.Out());
}

std::uint8_t PictureIndex(std::uint32_t x, std::uint32_t y) { return fixture::PixelAt(x, y); }

TEST(WicDecoder, CopiesTheRectangleAskedIntoTheRowsGiven) {
    const Bytes file = fixture::Picture(40, 30, 20);  // cut: rows 20 to 29 are index 0
    Com<IStream> stream;
    ASSERT_EQ(MemoryStream(file, stream), S_OK);
    Opened opened;
    Open(stream.Get(), opened);
    ASSERT_EQ(opened.hr, S_OK);
    struct Case {
        const char* what;
        bool whole;
        WICRect rect;
        UINT padding;  // stride beyond the rectangle's width
        UINT shortBy;  // bytes the buffer lacks of what the rows need
        HRESULT hr;
    } cases[] = {
        {"the whole picture (no rectangle)", true, {0, 0, 40, 30}, 0, 0, S_OK},
        {"the middle, padded rows", false, {7, 4, 13, 9}, 5, 0, S_OK},
        {"across the cut", false, {3, 15, 30, 10}, 1, 0, S_OK},
        {"the last pixel", false, {39, 29, 1, 1}, 0, 0, S_OK},
        {"the last row without its padding", false, {0, 0, 40, 30}, 8, 0, S_OK},
        {"a buffer one byte short", false, {0, 0, 40, 30}, 8, 1, WINCODEC_ERR_INSUFFICIENTBUFFER},
        {"one column past the edge", false, {1, 0, 40, 1}, 0, 0, E_INVALIDARG},
        {"one row past the edge", false, {0, 30, 1, 1}, 0, 0, E_INVALIDARG},
        {"a negative place", false, {-1, 0, 2, 2}, 0, 0, E_INVALIDARG},
        {"so far right its end would wrap", false, {0x7FFFFFF0, 0, 0x20, 1}, 0, 0, E_INVALIDARG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const UINT columns = static_cast<UINT>(c.rect.Width > 0 ? c.rect.Width : 0);
        const UINT rows = static_cast<UINT>(c.rect.Height > 0 ? c.rect.Height : 0);
        const UINT stride = columns + c.padding;
        const UINT needed = rows == 0 ? 0 : stride * (rows - 1) + columns;
        std::vector<BYTE> buffer(std::size_t{stride} * (rows ? rows : 1) + 16, kPattern);
        EXPECT_EQ(opened.frame->CopyPixels(c.whole ? nullptr : &c.rect, stride, needed - c.shortBy, buffer.data()), c.hr);
        for (UINT y = 0; y < rows && c.hr == S_OK; ++y)
            for (UINT x = 0; x < stride; ++x) {
                const std::uint32_t px = static_cast<std::uint32_t>(c.rect.X) + x;
                const std::uint32_t py = static_cast<std::uint32_t>(c.rect.Y) + y;
                const std::size_t at = std::size_t{py} * 40 + px;
                BYTE expected = kPattern;
                if (x < columns) expected = at < file.size() ? file[at] : 0;
                ASSERT_EQ(buffer[std::size_t{y} * stride + x], expected) << "row " << y << " byte " << x;
            }
        if (c.hr != S_OK) {
            for (BYTE b : buffer) ASSERT_EQ(b, kPattern) << "a refused call wrote to the buffer";
        }
    }
}

TEST(WicDecoder, RefusesWhatIsNoPictureWithWicErrors) {
    struct Case {
        const char* what;
        Bytes file;
        HRESULT hr;
    } cases[] = {
        {"junk", Bytes(100, 7), WINCODEC_ERR_UNKNOWNIMAGEFORMAT},
        {"shorter than a tail", Bytes(31, 0), WINCODEC_ERR_UNKNOWNIMAGEFORMAT},
        {"a palette", fixture::EelPalette(16, 16, fixture::Words(256)), WINCODEC_ERR_UNKNOWNIMAGEFORMAT},
        {"0 pixels wide", fixture::TailBytes({0, 9, "EEL ", ".ECG"}), WINCODEC_ERR_IMAGESIZEOUTOFRANGE},
        {"0 rows", fixture::TailBytes({9, 0, "EEL ", ".ECG"}), WINCODEC_ERR_IMAGESIZEOUTOFRANGE},
        {"one row more than 4 bytes a pixel can count in 32 bits", fixture::TailBytes({65535, 16385, "EEL ", ".ECG"}),
         WINCODEC_ERR_IMAGESIZEOUTOFRANGE},
        {"65535 x 65535", fixture::TailBytes({65535, 65535, "EEL ", ".ECG"}), WINCODEC_ERR_IMAGESIZEOUTOFRANGE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FailingStream stream(c.file, UINT64_MAX);
        {
            Com<IWICBitmapDecoder> decoder;
            ASSERT_EQ(DecoderFromDll(decoder), S_OK);
            DWORD capability = 0xA5A5A5A5u;
            EXPECT_EQ(decoder->QueryCapability(&stream, &capability), S_OK);
            EXPECT_EQ(capability, 0u);
            EXPECT_EQ(decoder->Initialize(&stream, WICDecodeMetadataCacheOnDemand), c.hr);
            Com<IWICBitmapFrameDecode> frame;
            EXPECT_EQ(decoder->GetFrame(0, frame.Out()), WINCODEC_ERR_NOTINITIALIZED);
        }
        EXPECT_EQ(stream.References(), 1) << "the decoder kept the stream";
    }
}

// A stream that fails at its tail is refused at once; one that fails
// part-way through the pixels hands on its error, not rows of index 0.
TEST(WicDecoder, PassesOnAStreamFailing) {
    const Bytes file = fixture::Picture(40, 30);
    for (const std::uint64_t failFrom : {std::uint64_t{0}, std::uint64_t{32 + 40 * 10}}) {
        SCOPED_TRACE(failFrom);
        FailingStream stream(file, failFrom);
        Opened opened;
        Open(&stream, opened);
        if (failFrom == 0) {
            EXPECT_EQ(opened.hr, STG_E_READFAULT);
            continue;
        }
        ASSERT_EQ(opened.hr, S_OK);
        std::vector<BYTE> buffer(40 * 30);
        EXPECT_EQ(opened.frame->CopyPixels(nullptr, 40, 40 * 30, buffer.data()), STG_E_READFAULT);
    }
}

// A tail alone of the largest size a viewer's frame can hold (65535 x
// 16384, 4 bytes a pixel within 32 bits) is a picture of that size whose
// pixels, but for the tail's own 32 bytes, are index 0; a corner of it
// costs what the corner holds.
TEST(WicDecoder, ReadsACornerOfTheLargestTail) {
    const Bytes tail = fixture::TailBytes({65535, 16384, "EEL ", ".ECG"});
    Com<IStream> stream;
    ASSERT_EQ(MemoryStream(tail, stream), S_OK);
    Opened opened;
    Open(stream.Get(), opened);
    ASSERT_EQ(opened.hr, S_OK);
    UINT width = 0, height = 0;
    ASSERT_EQ(opened.frame->GetSize(&width, &height), S_OK);
    EXPECT_EQ(width, 65535u);
    EXPECT_EQ(height, 16384u);
    std::vector<BYTE> first(32, kPattern), corner(16 * 16, kPattern);
    const WICRect top = {0, 0, 32, 1}, bottom = {65535 - 16, 16384 - 16, 16, 16};
    ASSERT_EQ(opened.frame->CopyPixels(&top, 32, 32, first.data()), S_OK);
    EXPECT_EQ(first, tail);
    ASSERT_EQ(opened.frame->CopyPixels(&bottom, 16, 16 * 16, corner.data()), S_OK);
    EXPECT_EQ(corner, std::vector<BYTE>(16 * 16, 0));
}

TEST(WicDecoder, KeepsWicsCallingRules) {
    const Bytes file = fixture::Picture(40, 30);
    FailingStream stream(file, UINT64_MAX);
    {
        Com<IWICBitmapDecoder> decoder;
        ASSERT_EQ(DecoderFromDll(decoder), S_OK);
        // QueryCapability leaves the stream where the caller had it.
        LARGE_INTEGER to;
        to.QuadPart = 5;
        ULARGE_INTEGER now = {};
        ASSERT_EQ(stream.Seek(to, STREAM_SEEK_SET, nullptr), S_OK);
        DWORD capability = 0;
        EXPECT_EQ(decoder->QueryCapability(&stream, &capability), S_OK);
        EXPECT_EQ(capability, DWORD{WICBitmapDecoderCapabilityCanDecodeAllImages | WICBitmapDecoderCapabilityCanDecodeSomeImages});
        to.QuadPart = 0;
        ASSERT_EQ(stream.Seek(to, STREAM_SEEK_CUR, &now), S_OK);
        EXPECT_EQ(now.QuadPart, 5u);

        ASSERT_EQ(decoder->Initialize(&stream, WICDecodeMetadataCacheOnDemand), S_OK);
        EXPECT_EQ(decoder->Initialize(&stream, WICDecodeMetadataCacheOnDemand), WINCODEC_ERR_WRONGSTATE);
        GUID container = {};
        EXPECT_EQ(decoder->GetContainerFormat(&container), S_OK);
        EXPECT_TRUE(IsEqualGUID(container, kTestEcgFormat));
        UINT count = 0;
        EXPECT_EQ(decoder->GetFrameCount(&count), S_OK);
        EXPECT_EQ(count, 1u);
        Com<IWICBitmapFrameDecode> frame, second;
        EXPECT_EQ(decoder->GetFrame(1, second.Out()), WINCODEC_ERR_FRAMEMISSING);
        ASSERT_EQ(decoder->GetFrame(0, frame.Out()), S_OK);
        Com<IWICBitmapSource> thumbnail;
        EXPECT_EQ(decoder->GetThumbnail(thumbnail.Out()), WINCODEC_ERR_CODECNOTHUMBNAIL);
        EXPECT_EQ(frame->GetThumbnail(thumbnail.Out()), WINCODEC_ERR_CODECNOTHUMBNAIL);
        WICPixelFormatGUID format = {};
        EXPECT_EQ(frame->GetPixelFormat(&format), S_OK);
        EXPECT_TRUE(IsEqualGUID(format, GUID_WICPixelFormat8bppIndexed));
        double dpiX = 0, dpiY = 0;
        EXPECT_EQ(frame->GetResolution(&dpiX, &dpiY), S_OK);
        EXPECT_EQ(dpiX, 96.0);
        EXPECT_EQ(dpiY, 96.0);
        // The frame outlives the decoder the client let go of.
        decoder.Reset();
        std::vector<BYTE> pixels(40 * 30);
        ASSERT_EQ(frame->CopyPixels(nullptr, 40, 40 * 30, pixels.data()), S_OK);
        EXPECT_EQ(pixels, Bytes(file.begin(), file.begin() + 40 * 30));
    }
    EXPECT_EQ(stream.References(), 1) << "the decoder kept the stream";
}

// The palette by the rule on disk, letters of the names in any case; a
// picture under another name still opens by its content.
TEST(ThroughWic, OpensAPictureByNameWithItsColours) {
    fixture::TempFolder folder, bare;
    const Bytes picture = fixture::Picture(40, 30);
    const Bytes own = fixture::EelPalette(16, 16, fixture::Words(256));
    const Bytes fallback = fixture::EelPalette(16, 16, fixture::Words(256, 77));
    fixture::WriteFile(folder / "CAT.ECG", picture);
    fixture::WriteFile(folder / "cat.epl", own);
    fixture::WriteFile(folder / "dog.Ecg", picture);
    fixture::WriteFile(folder / "DOG.EPL", own);
    fixture::WriteFile(folder / "FISH.BIN", picture);
    fixture::WriteFile(folder / "Fish.Epl", own);
    fixture::WriteFile(folder / "BIRD.ECG", picture);
    fixture::WriteFile(folder / "DEFAULT.EPL", fallback);
    fixture::WriteFile(bare / "MOLE.ECG", picture);
    const struct {
        std::string path;
        ColourTable colours;
    } cases[] = {
        {folder / "CAT.ECG", model::ColoursOf(&own, &fallback)},
        {folder / "dog.Ecg", model::ColoursOf(&own, &fallback)},
        {folder / "FISH.BIN", model::ColoursOf(&own, &fallback)},
        {folder / "BIRD.ECG", model::ColoursOf(nullptr, &fallback)},
        {bare / "MOLE.ECG", model::GreyRamp()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(DifferenceFrom(ShowFile(c.path), 40, 30, c.colours, PictureIndex), "");
    }
}

// A stream without a name has no palette: the grey ramp, the tail's
// letters in any case, a cut picture's missing rows in colour 0.
TEST(ThroughWic, OpensANamelessStreamInGrey) {
    Bytes lower = fixture::Picture(40, 30);
    lower.resize(40 * 30);
    lower = fixture::Concat(lower, fixture::TailBytes({40, 30, "eEl ", ".eCg"}));
    const Bytes cut = fixture::Picture(40, 30, 12);
    const ColourTable grey = model::GreyRamp();
    EXPECT_EQ(DifferenceFrom(ShowBytes(fixture::Picture(40, 30)), 40, 30, grey, PictureIndex), "");
    EXPECT_EQ(DifferenceFrom(ShowBytes(lower), 40, 30, grey, PictureIndex), "");
    EXPECT_EQ(DifferenceFrom(ShowBytes(cut), 40, 30, grey,
                             [](std::uint32_t x, std::uint32_t y) -> std::uint8_t {
                                 const std::size_t at = std::size_t{y} * 40 + x;
                                 const Bytes file = fixture::Picture(40, 30, 12);
                                 return at < file.size() ? file[at] : 0;
                             }),
              "");
}

// Junk is no ECG picture to WIC, and no other picture is taken for one:
// Wine's own PNG decoder still opens a PNG.
TEST(ThroughWic, RefusesJunkWhileOtherFormatsStillOpen) {
    fixture::TempFolder folder;
    fixture::WriteFile(folder / "JUNK.ECG", Bytes(100, 7));
    fixture::WriteFile(folder / "PALETTE.ECG", fixture::EelPalette(16, 16, fixture::Words(256)));
    fixture::WriteFile(folder / "EMPTY.ECG", fixture::TailBytes({40, 0, "EEL ", ".ECG"}));
    for (const char* name : {"JUNK.ECG", "PALETTE.ECG", "EMPTY.ECG"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(FAILED(ShowFile(folder / name).hr));
    }
    // A 2 x 1 PNG, written by WIC's own encoder.
    Com<IWICImagingFactory> factory;
    ASSERT_EQ(MakeFactory(factory), S_OK);
    Com<IWICStream> out;
    Com<IWICBitmapEncoder> encoder;
    Com<IWICBitmapFrameEncode> frame;
    const std::wstring png = Wide(folder / "TWO.PNG");
    ASSERT_EQ(factory->CreateStream(out.Out()), S_OK);
    ASSERT_EQ(out->InitializeFromFilename(png.c_str(), GENERIC_WRITE), S_OK);
    ASSERT_EQ(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.Out()), S_OK);
    ASSERT_EQ(encoder->Initialize(out.Get(), WICBitmapEncoderNoCache), S_OK);
    ASSERT_EQ(encoder->CreateNewFrame(frame.Out(), nullptr), S_OK);
    ASSERT_EQ(frame->Initialize(nullptr), S_OK);
    ASSERT_EQ(frame->SetSize(2, 1), S_OK);
    WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGRA;
    ASSERT_EQ(frame->SetPixelFormat(&format), S_OK);
    BYTE pixels[8] = {0x10, 0x20, 0x30, 0xFF, 0x40, 0x50, 0x60, 0xFF};
    ASSERT_EQ(frame->WritePixels(1, 8, sizeof pixels, pixels), S_OK);
    ASSERT_EQ(frame->Commit(), S_OK);
    ASSERT_EQ(encoder->Commit(), S_OK);
    // Until the last of them goes the file is open for writing.
    frame.Reset();
    encoder.Reset();
    out.Reset();
    const Shown shown = ShowFile(folder / "TWO.PNG");
    ASSERT_EQ(shown.hr, S_OK);
    EXPECT_TRUE(IsEqualGUID(shown.container, GUID_ContainerFormatPng));
    EXPECT_EQ(shown.pixels, (std::vector<std::uint32_t>{0x302010, 0x605040}));
}

// The decoder as WIC lists it to its programs.
TEST(ThroughWic, TheComponentListNamesTheDecoder) {
    Com<IWICImagingFactory> factory;
    ASSERT_EQ(MakeFactory(factory), S_OK);
    Com<IEnumUnknown> components;
    ASSERT_EQ(factory->CreateComponentEnumerator(WICDecoder, WICComponentEnumerateDefault, components.Out()), S_OK);
    bool found = false;
    for (;;) {
        Com<IUnknown> component;
        ULONG fetched = 0;
        if (components->Next(1, component.Out(), &fetched) != S_OK || fetched != 1) break;
        Com<IWICBitmapDecoderInfo> info;
        ASSERT_EQ(component->QueryInterface(IID_IWICBitmapDecoderInfo, info.OutVoid()), S_OK);
        CLSID clsid = {};
        ASSERT_EQ(info->GetCLSID(&clsid), S_OK);
        if (!IsEqualCLSID(clsid, kTestDecoderClsid)) continue;
        found = true;
        GUID container = {};
        EXPECT_EQ(info->GetContainerFormat(&container), S_OK);
        EXPECT_TRUE(IsEqualGUID(container, kTestEcgFormat));
        wchar_t text[64] = {};
        UINT length = 0;
        EXPECT_EQ(info->GetFileExtensions(64, text, &length), S_OK);
        EXPECT_STREQ(text, L".ecg");
        EXPECT_EQ(info->GetMimeTypes(64, text, &length), S_OK);
        EXPECT_STREQ(text, L"image/x-ecg");
        GUID formats[4] = {};
        UINT count = 0;
        EXPECT_EQ(info->GetPixelFormats(4, formats, &count), S_OK);
        ASSERT_EQ(count, 1u);
        EXPECT_TRUE(IsEqualGUID(formats[0], GUID_WICPixelFormat8bppIndexed));
    }
    EXPECT_TRUE(found) << "WIC lists no ECG decoder";
    // And a decoder WIC found says what it is as WIC lists it.
    Com<IStream> stream;
    Com<IWICBitmapDecoder> decoder;
    Com<IWICBitmapDecoderInfo> info;
    ASSERT_EQ(MemoryStream(fixture::Picture(4, 3), stream), S_OK);
    ASSERT_EQ(factory->CreateDecoderFromStream(stream.Get(), nullptr, WICDecodeMetadataCacheOnDemand, decoder.Out()), S_OK);
    ASSERT_EQ(decoder->GetDecoderInfo(info.Out()), S_OK);
    CLSID clsid = {};
    EXPECT_EQ(info->GetCLSID(&clsid), S_OK);
    EXPECT_TRUE(IsEqualCLSID(clsid, kTestDecoderClsid));
}

TEST(WicUnregistered, NoDecoderIsFound) {
    EXPECT_TRUE(FAILED(ShowBytes(fixture::Picture(40, 30)).hr)) << "WIC still decodes an ECG picture";
    Com<IWICBitmapDecoder> decoder;
    EXPECT_EQ(CoCreateInstance(kTestDecoderClsid, nullptr, CLSCTX_INPROC_SERVER, IID_IWICBitmapDecoder,
                               decoder.OutVoid()),
              REGDB_E_CLASSNOTREG);
}

}  // namespace
