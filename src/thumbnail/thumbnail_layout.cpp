#include "thumbnail_layout.h"

std::size_t BytesPerPixel(ThumbnailPixels pixels) { return pixels == ThumbnailPixels::Rgb ? 3 : 4; }

ThumbnailLayout PackedThumbnail(std::uint8_t* memory, ThumbnailSize size, ThumbnailPixels pixels) {
    ThumbnailLayout layout;
    layout.size = size;
    layout.pixels = pixels;
    layout.top = memory;
    layout.step = static_cast<std::ptrdiff_t>(std::size_t{size.width} * BytesPerPixel(pixels));
    return layout;
}
