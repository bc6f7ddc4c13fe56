#include "thumbnail_bitmap.h"

#include "decode/ecg_decode.h"
#include "thumbnail/thumbnail.h"

namespace {

HRESULT FailureOf(EcgStatus status) {
    switch (status) {
        case EcgStatus::Decoded: return S_OK;
        case EcgStatus::NotEcg: return HRESULT_FROM_WIN32(ERROR_BAD_FORMAT);
        case EcgStatus::CannotOpen: return HRESULT_FROM_WIN32(ERROR_OPEN_FAILED);
        case EcgStatus::PictureGone: return HRESULT_FROM_WIN32(ERROR_READ_FAULT);
        case EcgStatus::NoRoom: return E_UNEXPECTED;
    }
    return E_FAIL;
}

// A top-down DIB section: a negative height puts the first row on top.
HBITMAP MakeTopDownBitmap(ThumbnailSize size, std::uint8_t** bits) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = static_cast<LONG>(size.width);
    info.bmiHeader.biHeight = -static_cast<LONG>(size.height);
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* memory = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &memory, nullptr, 0);
    *bits = static_cast<std::uint8_t*>(memory);
    return bitmap;
}

}  // namespace

HRESULT MakeThumbnail(PictureSource& source, const char* paletteName, UINT longest, HBITMAP* bitmap) {
    if (bitmap == nullptr) return E_POINTER;
    *bitmap = nullptr;
    EcgPicture picture = ReadEcgPicture(source, paletteName, GreyRampTable());
    if (picture.status != EcgStatus::Decoded) return FailureOf(picture.status);
    if (PixelCount(picture) == 0) return HRESULT_FROM_WIN32(ERROR_INVALID_DATA);
    const ThumbnailSize size = FitThumbnail(picture.width, picture.height, longest);
    if (size.width == 0) return E_INVALIDARG;

    std::uint8_t* bits = nullptr;
    HBITMAP made = MakeTopDownBitmap(size, &bits);
    if (made == nullptr) return E_OUTOFMEMORY;
    // A DIB's 32-bit pixel is 0xAARRGGBB, so blue comes first in memory.
    switch (ReadThumbnail(source, picture, PackedThumbnail(bits, size, ThumbnailPixels::Bgra))) {
        case ThumbnailStatus::Made: *bitmap = made; return S_OK;
        case ThumbnailStatus::PictureGone: DeleteObject(made); return FailureOf(EcgStatus::PictureGone);
        case ThumbnailStatus::NoMemory: DeleteObject(made); return E_OUTOFMEMORY;
        case ThumbnailStatus::NoSize: break;
    }
    DeleteObject(made);
    return E_INVALIDARG;
}
