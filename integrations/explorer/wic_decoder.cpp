#include "wic_decoder.h"

#include "ansi_path.h"
#include "handler_ids.h"
#include "module_count.h"
#include "stream_source.h"
#include "wic_frame.h"

namespace {

// Holds a critical section for one scope.
class Locked {
public:
    explicit Locked(CRITICAL_SECTION& section) : section_(section) { EnterCriticalSection(&section_); }
    ~Locked() { LeaveCriticalSection(&section_); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

private:
    CRITICAL_SECTION& section_;
};

// What a failed read of the stream is called: the stream's own error when
// it gave one.
HRESULT ReadFailure(const StreamSource& source) {
    return FAILED(source.Failure()) ? source.Failure() : WINCODEC_ERR_STREAMREAD;
}

// The tail of `stream`, no palette looked for. A stream that fails is
// CannotOpen with `failure` set.
EcgPicture TailOf(IStream* stream, const char* paletteName, HRESULT& failure) {
    StreamSource source(stream);
    EcgPicture picture = ReadEcgPicture(source, paletteName, GreyRampTable());
    failure = FAILED(source.Failure()) ? source.Failure() : S_OK;
    return picture;
}

HRESULT RefusalOf(const EcgPicture& picture, HRESULT failure) {
    if (FAILED(failure)) return failure;
    switch (picture.status) {
        case EcgStatus::Decoded: break;
        case EcgStatus::NotEcg: return WINCODEC_ERR_UNKNOWNIMAGEFORMAT;
        default: return WINCODEC_ERR_STREAMREAD;
    }
    return FrameSizeOf(picture) == FrameSize::Fits ? S_OK : WINCODEC_ERR_IMAGESIZEOUTOFRANGE;
}

}  // namespace

WicDecoder::WicDecoder() {
    InitializeCriticalSection(&lock_);
    ModuleAddRef();
}

WicDecoder::~WicDecoder() {
    if (stream_ != nullptr) stream_->Release();
    DeleteCriticalSection(&lock_);
    ModuleRelease();
}

IFACEMETHODIMP WicDecoder::QueryInterface(REFIID iid, void** object) {
    if (object == nullptr) return E_POINTER;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IWICBitmapDecoder)) {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    *object = static_cast<IWICBitmapDecoder*>(this);
    AddRef();
    return S_OK;
}

IFACEMETHODIMP_(ULONG) WicDecoder::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&references_)); }

IFACEMETHODIMP_(ULONG) WicDecoder::Release() {
    const LONG left = InterlockedDecrement(&references_);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
}

// The stream is left where it was: the caller may ask other decoders next.
IFACEMETHODIMP WicDecoder::QueryCapability(IStream* stream, DWORD* capability) {
    if (stream == nullptr || capability == nullptr) return E_INVALIDARG;
    *capability = 0;
    LARGE_INTEGER none = {};
    ULARGE_INTEGER was = {};
    const HRESULT where = stream->Seek(none, STREAM_SEEK_CUR, &was);
    if (FAILED(where)) return where;
    HRESULT failure = S_OK;
    const EcgPicture picture = TailOf(stream, nullptr, failure);
    LARGE_INTEGER back;
    back.QuadPart = static_cast<LONGLONG>(was.QuadPart);
    stream->Seek(back, STREAM_SEEK_SET, nullptr);
    if (FAILED(failure)) return failure;
    if (SUCCEEDED(RefusalOf(picture, S_OK)))
        *capability = WICBitmapDecoderCapabilityCanDecodeAllImages | WICBitmapDecoderCapabilityCanDecodeSomeImages;
    return S_OK;
}

IFACEMETHODIMP WicDecoder::Initialize(IStream* stream, WICDecodeOptions) {
    if (stream == nullptr) return E_INVALIDARG;
    Locked locked(lock_);
    if (stream_ != nullptr) return WINCODEC_ERR_WRONGSTATE;
    const AnsiPath name = AnsiNameOfStream(stream);
    HRESULT failure = S_OK;
    const EcgPicture picture = TailOf(stream, name.usable ? name.text : nullptr, failure);
    const HRESULT refusal = RefusalOf(picture, failure);
    if (FAILED(refusal)) return refusal;
    picture_ = picture;
    stream->AddRef();
    stream_ = stream;
    return S_OK;
}

IFACEMETHODIMP WicDecoder::GetContainerFormat(GUID* format) {
    if (format == nullptr) return E_INVALIDARG;
    *format = GUID_ContainerFormatEcg;
    return S_OK;
}

// As registered: WIC's own reading of this decoder's keys.
IFACEMETHODIMP WicDecoder::GetDecoderInfo(IWICBitmapDecoderInfo** info) {
    if (info == nullptr) return E_INVALIDARG;
    *info = nullptr;
    IWICImagingFactory* factory = nullptr;
    HRESULT hr = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                  reinterpret_cast<void**>(&factory));
    if (FAILED(hr)) return hr;
    IWICComponentInfo* component = nullptr;
    hr = factory->CreateComponentInfo(CLSID_EcgWicDecoder, &component);
    factory->Release();
    if (FAILED(hr)) return hr;
    hr = component->QueryInterface(IID_IWICBitmapDecoderInfo, reinterpret_cast<void**>(info));
    component->Release();
    return hr;
}

// The colours belong to the frame.
IFACEMETHODIMP WicDecoder::CopyPalette(IWICPalette*) { return WINCODEC_ERR_PALETTEUNAVAILABLE; }

IFACEMETHODIMP WicDecoder::GetMetadataQueryReader(IWICMetadataQueryReader** reader) {
    if (reader != nullptr) *reader = nullptr;
    return WINCODEC_ERR_UNSUPPORTEDOPERATION;
}

IFACEMETHODIMP WicDecoder::GetPreview(IWICBitmapSource** preview) {
    if (preview != nullptr) *preview = nullptr;
    return WINCODEC_ERR_UNSUPPORTEDOPERATION;
}

IFACEMETHODIMP WicDecoder::GetColorContexts(UINT, IWICColorContext**, UINT* actual) {
    if (actual != nullptr) *actual = 0;
    return WINCODEC_ERR_UNSUPPORTEDOPERATION;
}

IFACEMETHODIMP WicDecoder::GetThumbnail(IWICBitmapSource** thumbnail) {
    if (thumbnail != nullptr) *thumbnail = nullptr;
    return WINCODEC_ERR_CODECNOTHUMBNAIL;
}

IFACEMETHODIMP WicDecoder::GetFrameCount(UINT* count) {
    if (count == nullptr) return E_INVALIDARG;
    Locked locked(lock_);
    *count = 0;
    if (stream_ == nullptr) return WINCODEC_ERR_NOTINITIALIZED;
    *count = 1;
    return S_OK;
}

IFACEMETHODIMP WicDecoder::GetFrame(UINT index, IWICBitmapFrameDecode** frame) {
    if (frame == nullptr) return E_INVALIDARG;
    *frame = nullptr;
    {
        Locked locked(lock_);
        if (stream_ == nullptr) return WINCODEC_ERR_NOTINITIALIZED;
    }
    if (index != 0) return WINCODEC_ERR_FRAMEMISSING;
    return MakeWicFrame(this, frame);
}

HRESULT WicDecoder::CopyPixels(const FrameArea& rect, UINT stride, UINT bufferSize, BYTE* buffer) {
    Locked locked(lock_);
    StreamSource source(stream_);
    switch (CopyFramePixels(source, picture_, rect, stride, bufferSize, buffer)) {
        case FrameCopy::Copied: break;
        case FrameCopy::BadArgument: return E_INVALIDARG;
        case FrameCopy::BufferTooSmall: return WINCODEC_ERR_INSUFFICIENTBUFFER;
        case FrameCopy::PictureGone: return ReadFailure(source);
    }
    // A stream that failed part-way delivered index 0 for what it lost.
    return FAILED(source.Failure()) ? source.Failure() : S_OK;
}
