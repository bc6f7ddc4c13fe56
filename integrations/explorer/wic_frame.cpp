#include "wic_frame.h"

#include <new>

#include "module_count.h"
#include "wic_decoder.h"

namespace {

constexpr double kDotsPerInch = 96.0;

class WicFrame final : public IWICBitmapFrameDecode {
public:
    explicit WicFrame(WicDecoder* decoder) : decoder_(decoder) {
        decoder_->AddRef();
        ModuleAddRef();
    }
    WicFrame(const WicFrame&) = delete;
    WicFrame& operator=(const WicFrame&) = delete;

    IFACEMETHODIMP QueryInterface(REFIID iid, void** object) override {
        if (object == nullptr) return E_POINTER;
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IWICBitmapSource) &&
            !IsEqualIID(iid, IID_IWICBitmapFrameDecode)) {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        *object = static_cast<IWICBitmapFrameDecode*>(this);
        AddRef();
        return S_OK;
    }
    IFACEMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&references_)); }
    IFACEMETHODIMP_(ULONG) Release() override {
        const LONG left = InterlockedDecrement(&references_);
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }

    IFACEMETHODIMP GetSize(UINT* width, UINT* height) override {
        if (width == nullptr || height == nullptr) return E_INVALIDARG;
        *width = decoder_->Picture().width;
        *height = decoder_->Picture().height;
        return S_OK;
    }
    IFACEMETHODIMP GetPixelFormat(WICPixelFormatGUID* format) override {
        if (format == nullptr) return E_INVALIDARG;
        *format = GUID_WICPixelFormat8bppIndexed;
        return S_OK;
    }
    IFACEMETHODIMP GetResolution(double* x, double* y) override {
        if (x == nullptr || y == nullptr) return E_INVALIDARG;
        *x = *y = kDotsPerInch;
        return S_OK;
    }
    IFACEMETHODIMP CopyPalette(IWICPalette* palette) override { return CopyColours(decoder_->Picture().colours, palette); }
    IFACEMETHODIMP CopyPixels(const WICRect* rect, UINT stride, UINT bufferSize, BYTE* buffer) override {
        const FrameArea asked =
            rect == nullptr ? WholeFrame(decoder_->Picture()) : FrameArea{rect->X, rect->Y, rect->Width, rect->Height};
        return decoder_->CopyPixels(asked, stride, bufferSize, buffer);
    }
    IFACEMETHODIMP GetMetadataQueryReader(IWICMetadataQueryReader** reader) override {
        if (reader != nullptr) *reader = nullptr;
        return WINCODEC_ERR_UNSUPPORTEDOPERATION;
    }
    // No colour profile: the colours are the palette's own.
    IFACEMETHODIMP GetColorContexts(UINT, IWICColorContext**, UINT* actual) override {
        if (actual == nullptr) return E_INVALIDARG;
        *actual = 0;
        return S_OK;
    }
    IFACEMETHODIMP GetThumbnail(IWICBitmapSource** thumbnail) override {
        if (thumbnail != nullptr) *thumbnail = nullptr;
        return WINCODEC_ERR_CODECNOTHUMBNAIL;
    }

private:
    ~WicFrame() {
        decoder_->Release();
        ModuleRelease();
    }

    LONG references_ = 1;
    WicDecoder* decoder_;
};

}  // namespace

HRESULT MakeWicFrame(WicDecoder* decoder, IWICBitmapFrameDecode** frame) {
    WicFrame* made = new (std::nothrow) WicFrame(decoder);
    if (made == nullptr) return E_OUTOFMEMORY;
    *frame = made;
    return S_OK;
}

HRESULT CopyColours(const ColourTable& colours, IWICPalette* palette) {
    if (palette == nullptr) return E_INVALIDARG;
    WICColor entries[256];
    for (int i = 0; i < 256; ++i) {
        const ColourEntry& c = colours.entries[i];
        entries[i] = 0xFF000000u | static_cast<WICColor>(c.red) << 16 | static_cast<WICColor>(c.green) << 8 | c.blue;
    }
    return palette->InitializeCustom(entries, 256);
}
