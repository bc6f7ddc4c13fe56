// Decodes an ECG picture by name through the one decode, straight into the
// converter's top-down IndexedImage, in the decode's two steps: the tail
// and the palette first (all --info needs, and all a conversion needs to
// claim its output), the rows only for an output that is to be written, so
// a kept output costs no decode. The decode says why it ended, how large
// the picture is and which palette coloured it. Nothing is kept between
// calls.
#pragma once

#include <string>

#include "decode/ecg_decode.h"
#include "decode/picture_source.h"
#include "indexed_image.h"

enum class PictureStatus {
    Decoded,
    NotEcg,       // the tail is not that of an ECG picture
    CannotOpen,   // picture.systemError says why
    TooLarge,     // more pixels than one picture may have
    PictureGone,  // gone before its rows were read; picture.systemError says why
    NoMemory,     // its rows cannot be held (a 32-bit program's address space)
};

struct DecodedPicture {
    PictureStatus status = PictureStatus::NotEcg;
    EcgPicture picture;   // dimensions, palette used, bytes the rows got
    IndexedImage image;   // when status is Decoded
};

// The most pixels one picture may have. The 32-bit plug-in cannot get more
// than 2 GiB either, and the converter holds a few copies of it.
constexpr std::uint64_t kMaxPicturePixels = 1u << 30;

// Step one of a conversion: the tail of `file` and the palette found for
// `paletteName` (the picture's name; null: none, the caller finds it);
// TooLarge beyond kMaxPicturePixels, decided from the tail alone.
DecodedPicture ExamineToConvert(PictureSource& file, const char* paletteName);
// Step two, after step one said Decoded: the rows into `decoded.image`;
// the status says Decoded, PictureGone or NoMemory.
void ReadPixels(PictureSource& file, DecodedPicture& decoded);

// Both steps, the file opened once for both.
DecodedPicture DecodePicture(const std::string& path);

// The picture's size and palette only, its rows not read: any size is
// described, none is too large (--info).
DecodedPicture ExaminePicture(const std::string& path);
DecodedPicture ExaminePicture(PictureSource& file, const char* paletteName);

// How a decoded picture's data falls short of width x height bytes. The
// plug-in reads width x height bytes from the file's start, so the tail's
// 32 bytes become pixels before the rest stays index 0.
struct Shortfall {
    std::uint64_t missing = 0;   // data bytes short: width x height - (size - 32)
    std::uint64_t fromTail = 0;  // pixels that hold tail bytes
    std::uint64_t zero = 0;      // pixels left index 0 after them
};

// From the decode and the file's size: what the rows got tells the size
// exactly when they got less than width x height, else the size given.
Shortfall ShortfallOf(const EcgPicture& picture, std::uint64_t fileSize);
// The same from the file's size alone, for a picture whose rows were not read.
Shortfall ShortfallOfSize(const EcgPicture& picture, std::uint64_t fileSize);
