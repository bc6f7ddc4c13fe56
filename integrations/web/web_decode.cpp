#include "web_decode.h"

#include <cstdlib>
#include <cstring>

#include "rgba_rows.h"
#include "thumbnail/thumbnail.h"

namespace {

std::uint8_t* WholeRgba(PictureSource& source, EcgPicture& picture, std::uint64_t pixels) {
    auto* rgba = static_cast<std::uint8_t*>(std::malloc(static_cast<std::size_t>(pixels * 4)));
    if (rgba != nullptr && !ReadRgbaRows(source, picture, rgba)) {
        std::free(rgba);
        rgba = nullptr;
    }
    return rgba;
}

std::uint8_t* Indices(PictureSource& source, EcgPicture& picture, std::uint64_t pixels) {
    auto* rows = static_cast<std::uint8_t*>(std::malloc(static_cast<std::size_t>(pixels)));
    if (rows != nullptr) ReadEcgRows(source, picture, TopDownRows(rows, picture.width));
    return rows;
}

// The grid's thumbnail, every host's (src/thumbnail): the picture's size
// when it fits, else within fit x fit, each pixel its area's average.
std::uint8_t* ThumbnailRgba(PictureSource& source, EcgPicture& picture, std::uint32_t fit, WebDecode& result) {
    const ThumbnailSize size = FitThumbnail(picture.width, picture.height, fit);
    auto* rgba = static_cast<std::uint8_t*>(std::malloc(std::size_t{size.width} * size.height * 4));
    if (rgba == nullptr) return nullptr;
    if (ReadThumbnail(source, picture, PackedThumbnail(rgba, size, ThumbnailPixels::Rgba)) != ThumbnailStatus::Made) {
        std::free(rgba);
        return nullptr;
    }
    result.outputWidth = size.width;
    result.outputHeight = size.height;
    return rgba;
}

}  // namespace

std::int32_t DecodeOutput(PictureSource& source, EcgPicture& picture, std::int32_t output, std::uint32_t fit,
                          std::uint32_t maxPixels, WebDecode& result) {
    if (picture.status != EcgStatus::Decoded) return result.status = kNotEcg;
    result.width = picture.width;
    result.height = picture.height;
    std::memcpy(result.colours, &picture.colours, sizeof result.colours);
    const std::uint64_t pixels = PixelCount(picture);
    if (pixels == 0) return result.status = kNoPixels;
    // Four bytes a pixel must fit the module's 32-bit sizes, whatever limit
    // the caller gave.
    if (pixels > maxPixels || pixels > SIZE_MAX / 4) return result.status = kTooLarge;
    if (output == kNothing) return result.status = kDecoded;
    result.outputWidth = picture.width;
    result.outputHeight = picture.height;
    result.output = output == kIndices ? Indices(source, picture, pixels)
                     : fit > 0          ? ThumbnailRgba(source, picture, fit, result)
                                        : WholeRgba(source, picture, pixels);
    if (result.output == nullptr) return result.status = kOutOfMemory;
    result.delivered = static_cast<std::uint32_t>(picture.bytesRead);
    return result.status = kDecoded;
}
