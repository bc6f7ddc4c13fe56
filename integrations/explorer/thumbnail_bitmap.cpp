/*
 * Turns a picture source into a bitmap scaled to the requested size. MakeThumbnail reads the
 * header and colours, checks the pixel count, reads all indices into a temporary block and only
 * then creates the bitmap and scales into it. Decode statuses become HRESULTs through FailureOf.
 */
#include "thumbnail_bitmap.h"

#include <memory>
#include <new>

#include "decode/ecg_decode.h"
#include "thumbnail_scale.h"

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
HBITMAP MakeTopDownBitmap(ThumbnailSize size, std::uint32_t** bits) {
    // At 32 bits a pixel the rows need no padding, so the bits form one plain array: a width of
    // 100 takes exactly 400 bytes a row.
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = static_cast<LONG>(size.width);
    info.bmiHeader.biHeight = -static_cast<LONG>(size.height);
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* memory = nullptr;
    // The pixel memory belongs to the bitmap and goes with DeleteObject; it must not be freed by
    // itself.
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &memory, nullptr, 0);
    *bits = static_cast<std::uint32_t*>(memory);
    return bitmap;
}

}  // namespace

HRESULT MakeThumbnail(PictureSource& source, const char* paletteName, UINT longest, HBITMAP* bitmap) {
    if (bitmap == nullptr) return E_POINTER;
    *bitmap = nullptr;
    EcgPicture picture = ReadEcgPicture(source, paletteName, GreyRampTable());
    if (picture.status != EcgStatus::Decoded) return FailureOf(picture.status);
    const std::uint64_t pixels = PixelCount(picture);
    if (pixels == 0) return HRESULT_FROM_WIN32(ERROR_INVALID_DATA);
    // Checked in 64 bits before the cast to size_t below: 65535 x 65535 is 4,294,836,225 and is
    // refused, while 8192 x 8192 is exactly the limit and passes.
    if (pixels > kMostThumbnailPixels) return E_OUTOFMEMORY;
    const ThumbnailSize size = FitThumbnail(picture.width, picture.height, longest);
    if (size.width == 0) return E_INVALIDARG;

    std::unique_ptr<std::uint8_t[]> indices(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(pixels)]);
    if (!indices) return E_OUTOFMEMORY;
    // Read before the bitmap exists, so a failed read has no GDI object to clean up.
    const EcgStatus rows = ReadEcgRows(source, picture, TopDownRows(indices.get(), picture.width));
    if (rows != EcgStatus::Decoded) return FailureOf(rows);

    std::uint32_t* bits = nullptr;
    HBITMAP made = MakeTopDownBitmap(size, &bits);
    if (made == nullptr) return E_OUTOFMEMORY;
    // The bitmap is still this function's own here. The caller's handle is set last and stays null
    // on every failure.
    if (!ScaleToThumbnail(indices.get(), picture.width, picture.height, picture.colours, size, bits)) {
        DeleteObject(made);
        return E_OUTOFMEMORY;
    }
    *bitmap = made;
    return S_OK;
}
