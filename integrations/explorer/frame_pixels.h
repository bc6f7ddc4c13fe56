// What a WIC frame's CopyPixels does with the rectangle, stride and buffer
// it is given, apart from COM so that it builds and fuzzes natively: the
// arguments checked in 64 bits (nothing the caller says can wrap or reach
// past its buffer), then the rectangle's pixels read by the one decode
// (ReadEcgPart) straight into the caller's rows. Bytes of the buffer
// between rows, past the rectangle's width, are left as they were.
#pragma once

#include <cstdint>

#include "decode/ecg_decode.h"

// WIC's rectangle: signed, as WICRect has it.
struct FrameArea {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

enum class FrameCopy {
    Copied,
    BadArgument,     // a rectangle outside the picture, a stride narrower than it, no buffer
    BufferTooSmall,  // the rows do not fit the buffer's size
    PictureGone,     // the source could not be read again
};

// What WIC programs can take, decided from the tail alone: no frame of no
// pixels, and none a viewer could not hold once converted for the screen,
// 4 bytes a pixel, in the 32-bit byte counts WIC's calls take (the largest
// picture 65535 wide is 16384 rows).
enum class FrameSize { Fits, Empty, TooLarge };
FrameSize FrameSizeOf(const EcgPicture& picture);

// The whole picture's rectangle.
FrameArea WholeFrame(const EcgPicture& picture);

// Copies `rect` of `picture` (one byte a pixel) to `buffer`, row y at
// y * stride. The buffer is left alone unless the arguments fit.
FrameCopy CopyFramePixels(PictureSource& source, const EcgPicture& picture, const FrameArea& rect,
                          std::uint32_t stride, std::uint32_t bufferSize, std::uint8_t* buffer);
