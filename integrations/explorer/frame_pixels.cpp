#include "frame_pixels.h"

namespace {

constexpr std::uint64_t kShownBytesPerPixel = 4;
constexpr std::uint64_t kLargestShownFrame = 0xFFFFFFFFu;  // WIC's UINT buffer sizes

}  // namespace

FrameSize FrameSizeOf(const EcgPicture& picture) {
    const std::uint64_t pixels = PixelCount(picture);
    if (pixels == 0) return FrameSize::Empty;
    return pixels * kShownBytesPerPixel > kLargestShownFrame ? FrameSize::TooLarge : FrameSize::Fits;
}

FrameArea WholeFrame(const EcgPicture& picture) {
    return {0, 0, picture.width, picture.height};
}

FrameCopy CopyFramePixels(PictureSource& source, const EcgPicture& picture, const FrameArea& rect,
                          std::uint32_t stride, std::uint32_t bufferSize, std::uint8_t* buffer) {
    if (rect.x < 0 || rect.y < 0 || rect.width < 0 || rect.height < 0) return FrameCopy::BadArgument;
    const PicturePart part = {static_cast<std::uint32_t>(rect.x), static_cast<std::uint32_t>(rect.y),
                              static_cast<std::uint32_t>(rect.width), static_cast<std::uint32_t>(rect.height)};
    if (!PartFits(picture, part)) return FrameCopy::BadArgument;
    if (part.columns == 0 || part.rows == 0) return FrameCopy::Copied;
    if (buffer == nullptr || stride < part.columns) return FrameCopy::BadArgument;
    // The last row needs only its own pixels, not a whole stride.
    const std::uint64_t needed = std::uint64_t{stride} * (part.rows - 1u) + part.columns;
    if (needed > bufferSize) return FrameCopy::BufferTooSmall;
    EcgPicture reading = picture;
    switch (ReadEcgPart(source, reading, part, TopDownRows(buffer, stride))) {
        case EcgStatus::Decoded: return FrameCopy::Copied;
        case EcgStatus::PictureGone: return FrameCopy::PictureGone;
        default: return FrameCopy::BadArgument;  // checked above; not reached
    }
}
