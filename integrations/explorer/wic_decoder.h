// The WIC decoder every program that reads pictures through the Windows
// Imaging Component is handed for an ECG picture. It is initialised once
// with a stream (the caller's, held until the decoder goes); the tail is
// read then, and the palette found by the plug-in's rules from the name the
// stream's Stat gives when that is a full path, else the grey ramp. It has
// one frame (wic_frame.h), 8 bits a pixel indexed into those colours, read
// from the stream only when its pixels are asked for. No thumbnail, preview,
// metadata or colour context: Explorer's thumbnails come from the
// thumbnail handler. A picture of no pixels, or one too large for a
// viewer's 32-bit frame (FrameSizeOf), is refused; every refusal is a WIC
// error code.
//
// Registered with ThreadingModel=Both: calls on one decoder (and its frame)
// may come from several threads, so the stream is read under a lock.
#pragma once

#include <windows.h>
#include <wincodec.h>

#include "decode/ecg_decode.h"
#include "frame_pixels.h"

class WicDecoder final : public IWICBitmapDecoder {
public:
    WicDecoder();
    WicDecoder(const WicDecoder&) = delete;
    WicDecoder& operator=(const WicDecoder&) = delete;

    IFACEMETHODIMP QueryInterface(REFIID iid, void** object) override;
    IFACEMETHODIMP_(ULONG) AddRef() override;
    IFACEMETHODIMP_(ULONG) Release() override;

    IFACEMETHODIMP QueryCapability(IStream* stream, DWORD* capability) override;
    IFACEMETHODIMP Initialize(IStream* stream, WICDecodeOptions options) override;
    IFACEMETHODIMP GetContainerFormat(GUID* format) override;
    IFACEMETHODIMP GetDecoderInfo(IWICBitmapDecoderInfo** info) override;
    IFACEMETHODIMP CopyPalette(IWICPalette* palette) override;
    IFACEMETHODIMP GetMetadataQueryReader(IWICMetadataQueryReader** reader) override;
    IFACEMETHODIMP GetPreview(IWICBitmapSource** preview) override;
    IFACEMETHODIMP GetColorContexts(UINT count, IWICColorContext** contexts, UINT* actual) override;
    IFACEMETHODIMP GetThumbnail(IWICBitmapSource** thumbnail) override;
    IFACEMETHODIMP GetFrameCount(UINT* count) override;
    IFACEMETHODIMP GetFrame(UINT index, IWICBitmapFrameDecode** frame) override;

    // For the frame, once initialised: the picture as the tail and the
    // palette say, and its pixels.
    const EcgPicture& Picture() const { return picture_; }
    HRESULT CopyPixels(const FrameArea& rect, UINT stride, UINT bufferSize, BYTE* buffer);

private:
    ~WicDecoder();

    LONG references_ = 1;
    CRITICAL_SECTION lock_;
    IStream* stream_ = nullptr;  // set once by Initialize
    EcgPicture picture_;
};
