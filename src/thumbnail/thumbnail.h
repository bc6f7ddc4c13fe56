// A picture's thumbnail made straight from its source: every host's one
// way (the file managers' ecgthumb, Explorer's handler, the converter's
// --thumbnail, the browser page), so that the same picture at the same
// size gives the same pixels everywhere. The rows are decoded one at a
// time and averaged into the caller's memory (AreaAverage); the picture is
// never held whole, and a tail that claims far more rows than the file
// holds costs no pass over the rows it lacks.
//
//   EcgPicture picture = ReadEcgPicture(source, name, GreyRampTable());
//   ThumbnailSize size = FitThumbnail(picture.width, picture.height, longest);
//   ... room for size.width x size.height pixels ...
//   ReadThumbnail(source, picture, PackedThumbnail(memory, size, ThumbnailPixels::Rgba));
#pragma once

#include "decode/ecg_decode.h"
#include "thumbnail_fit.h"
#include "thumbnail_layout.h"

enum class ThumbnailStatus {
    Made,         // every pixel of `out` written
    PictureGone,  // the rows could not be read again; picture.systemError says why
    NoMemory,     // no memory for one row and its sums; `out` untouched
    NoSize,       // the picture has no pixels, or `out` is 0 wide or 0 tall
};

// `picture` as ReadEcgPicture left it (status Decoded) for `source`,
// coloured by picture.colours; `out` of any size 1 and up each way,
// usually FitThumbnail's. Records the bytes read in picture.bytesRead.
ThumbnailStatus ReadThumbnail(PictureSource& source, EcgPicture& picture, const ThumbnailLayout& out);

// The same pixels for a picture already decoded into memory (the
// converter's): `indices` width x height, top row first, packed. Never
// PictureGone.
ThumbnailStatus AverageIndices(const std::uint8_t* indices, std::uint32_t width, std::uint32_t height,
                               const ColourTable& colours, const ThumbnailLayout& out);
