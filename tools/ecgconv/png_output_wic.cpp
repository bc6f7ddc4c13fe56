// WritePng and WriteRgbPng for the Windows build, through the Windows Imaging Component
// that every Windows since Vista carries, so the program needs no PNG or
// zlib DLL of its own. The encoder writes into a stream in memory; the
// finished file is then copied to the caller's stream in one write.
#include "png_output.h"

#include <windows.h>
#include <wincodec.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Holds one COM interface and releases it on every path out.
template <typename Interface>
class ComPointer {
public:
    ComPointer() = default;
    ~ComPointer() {
        if (pointer_ != nullptr) pointer_->Release();
    }
    ComPointer(const ComPointer&) = delete;
    ComPointer& operator=(const ComPointer&) = delete;

    Interface* operator->() const { return pointer_; }
    Interface* Get() const { return pointer_; }
    Interface** Out() { return &pointer_; }
    void** OutVoid() { return reinterpret_cast<void**>(&pointer_); }

private:
    Interface* pointer_ = nullptr;
};

// COM, the imaging factory and the PNG encoder's class, found on the first
// picture and kept until the process ends: found again for each picture
// (the encoder by its format, through the registry), they cost more than
// encoding a small one. A thread that already has COM in the other
// threading model keeps it; WIC works in either.
struct Imaging {
    HRESULT started = E_FAIL;  // the step that failed, or S_OK
    const char* step = "cannot start COM";
    IWICImagingFactory* factory = nullptr;
    IClassFactory* pngEncoders = nullptr;
};

Imaging StartImaging() {
    Imaging imaging;
    HRESULT result = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    if (result == RPC_E_CHANGED_MODE) result = S_OK;
    if (SUCCEEDED(result)) {
        imaging.step = "cannot start the Windows Imaging Component";
        result = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                  reinterpret_cast<void**>(&imaging.factory));
    }
    if (SUCCEEDED(result)) {
        imaging.step = "cannot find the PNG encoder";
        result = CoGetClassObject(CLSID_WICPngEncoder, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                                  reinterpret_cast<void**>(&imaging.pngEncoders));
    }
    imaging.started = result;
    return imaging;
}

// "step: the system's text (0x...)", the text in the system's language.
std::string Failure(const char* step, HRESULT result) {
    char* text = nullptr;
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        static_cast<DWORD>(result), 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string reason = length > 0 ? std::string(text, length) : std::string();
    if (text != nullptr) LocalFree(text);
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == ' ')) {
        reason.pop_back();
    }
    char code[16];
    std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(result));
    return std::string(step) + ": " + (reason.empty() ? code : reason + " (" + code + ")");
}

// 0xAARRGGBB, opaque.
WICColor ToWicColour(const ColourEntry& entry) {
    return 0xFF000000u | static_cast<WICColor>(entry.red) << 16 | static_cast<WICColor>(entry.green) << 8 |
           entry.blue;
}

// A new frame of the size given in the pixel format given; false with the
// step that failed in `error`, also when the encoder offers another format
// in its place. `pixels` names the format in messages ("24-bit").
bool StartFrame(IWICBitmapEncoder* encoder, std::uint32_t width, std::uint32_t height, const GUID& wanted,
                const char* pixels, ComPointer<IWICBitmapFrameEncode>& frame, std::string& error) {
    ComPointer<IPropertyBag2> options;
    HRESULT result = encoder->CreateNewFrame(frame.Out(), options.Out());
    if (SUCCEEDED(result)) result = frame->Initialize(options.Get());
    if (SUCCEEDED(result)) result = frame->SetSize(width, height);
    if (FAILED(result)) {
        error = Failure("cannot start the PNG frame", result);
        return false;
    }
    WICPixelFormatGUID format = wanted;
    result = frame->SetPixelFormat(&format);
    if (FAILED(result) || !IsEqualGUID(format, wanted)) {
        error = FAILED(result) ? Failure((std::string("cannot set ") + pixels + " pixels").c_str(), result)
                               : std::string("the PNG encoder does not take ") + pixels + " pixels";
        return false;
    }
    return true;
}

// The frame: size, 8-bit indexed pixels, the 256 colours, the rows from the
// top. False with the step that failed in `error`.
bool EncodeFrame(IWICImagingFactory* factory, IWICBitmapEncoder* encoder, const IndexedImage& image,
                 std::string& error) {
    ComPointer<IWICBitmapFrameEncode> frame;
    if (!StartFrame(encoder, image.width, image.height, GUID_WICPixelFormat8bppIndexed, "8-bit palette", frame,
                    error)) {
        return false;
    }
    HRESULT result = S_OK;
    ComPointer<IWICPalette> palette;
    WICColor colours[256];
    for (int i = 0; i < 256; ++i) colours[i] = ToWicColour(image.colours.entries[i]);
    result = factory->CreatePalette(palette.Out());
    if (SUCCEEDED(result)) result = palette->InitializeCustom(colours, 256);
    if (SUCCEEDED(result)) result = frame->SetPalette(palette.Get());
    if (FAILED(result)) {
        error = Failure("cannot set the palette", result);
        return false;
    }
    // The rows lie packed, one byte per pixel; their total fits a UINT
    // because the whole picture is held in this 32-bit process.
    const std::uint64_t bytes = std::uint64_t{image.width} * image.height;
    if (bytes > UINT32_MAX || bytes > image.pixels.size()) {
        error = "the picture is larger than its pixels";
        return false;
    }
    result = frame->WritePixels(image.height, image.width, static_cast<UINT>(bytes),
                                const_cast<BYTE*>(image.pixels.data()));
    if (SUCCEEDED(result)) result = frame->Commit();
    if (FAILED(result)) {
        error = Failure("cannot encode the pixels", result);
        return false;
    }
    return true;
}

// The frame of a thumbnail: 24-bit pixels, which the encoder takes blue
// first, so each row is turned around on its way in.
bool EncodeRgbFrame(IWICBitmapEncoder* encoder, const RgbImage& image, std::string& error) {
    ComPointer<IWICBitmapFrameEncode> frame;
    if (!StartFrame(encoder, image.width, image.height, GUID_WICPixelFormat24bppBGR, "24-bit", frame, error)) {
        return false;
    }
    HRESULT result = S_OK;
    const std::size_t stride = std::size_t{image.width} * 3;
    std::vector<BYTE> row(stride);
    for (std::uint32_t y = 0; y < image.height && SUCCEEDED(result); ++y) {
        const std::uint8_t* rgb = image.Row(y);
        for (std::size_t i = 0; i < stride; i += 3) {
            row[i] = rgb[i + 2];
            row[i + 1] = rgb[i + 1];
            row[i + 2] = rgb[i];
        }
        result = frame->WritePixels(1, static_cast<UINT>(stride), static_cast<UINT>(stride), row.data());
    }
    if (SUCCEEDED(result)) result = frame->Commit();
    if (FAILED(result)) {
        error = Failure("cannot encode the pixels", result);
        return false;
    }
    return true;
}

// The encoded file from the memory stream to `file`.
bool CopyStream(IStream* stream, std::FILE* file, std::string& error) {
    STATSTG status{};
    HGLOBAL memory = nullptr;
    HRESULT result = stream->Stat(&status, STATFLAG_NONAME);
    if (SUCCEEDED(result)) result = GetHGlobalFromStream(stream, &memory);
    if (FAILED(result)) {
        error = Failure("cannot read the encoded PNG", result);
        return false;
    }
    const auto length = static_cast<std::size_t>(status.cbSize.QuadPart);
    const void* bytes = GlobalLock(memory);
    if (bytes == nullptr) {
        error = Failure("cannot read the encoded PNG", HRESULT_FROM_WIN32(GetLastError()));
        return false;
    }
    errno = 0;
    const bool written = std::fwrite(bytes, 1, length, file) == length;
    const int writeError = errno;
    GlobalUnlock(memory);
    if (!written) error = writeError != 0 ? std::strerror(writeError) : "write error";
    return written;
}

const Imaging& TheImaging() {
    static const Imaging imaging = StartImaging();
    return imaging;
}

// A PNG encoder writing into a stream in memory, ready for its frame.
bool StartEncoder(ComPointer<IStream>& stream, ComPointer<IWICBitmapEncoder>& encoder, std::string& error) {
    const Imaging& imaging = TheImaging();
    if (FAILED(imaging.started)) {
        error = Failure(imaging.step, imaging.started);
        return false;
    }
    HRESULT result = CreateStreamOnHGlobal(nullptr, TRUE, stream.Out());
    if (SUCCEEDED(result)) result = imaging.pngEncoders->CreateInstance(nullptr, IID_IWICBitmapEncoder, encoder.OutVoid());
    if (SUCCEEDED(result)) result = encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache);
    if (FAILED(result)) {
        error = Failure("cannot start the PNG encoder", result);
        return false;
    }
    return true;
}

bool FinishEncoder(IStream* stream, IWICBitmapEncoder* encoder, std::FILE* file, std::string& error) {
    const HRESULT result = encoder->Commit();
    if (FAILED(result)) {
        error = Failure("cannot finish the PNG", result);
        return false;
    }
    return CopyStream(stream, file, error);
}

}  // namespace

bool WritePng(const IndexedImage& image, std::FILE* file, std::string& error) {
    ComPointer<IStream> stream;
    ComPointer<IWICBitmapEncoder> encoder;
    return StartEncoder(stream, encoder, error) && EncodeFrame(TheImaging().factory, encoder.Get(), image, error) &&
           FinishEncoder(stream.Get(), encoder.Get(), file, error);
}

bool WriteRgbPng(const RgbImage& image, std::FILE* file, std::string& error) {
    ComPointer<IStream> stream;
    ComPointer<IWICBitmapEncoder> encoder;
    return StartEncoder(stream, encoder, error) && EncodeRgbFrame(encoder.Get(), image, error) &&
           FinishEncoder(stream.Get(), encoder.Get(), file, error);
}
