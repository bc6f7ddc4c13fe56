#include "picture_decode.h"

#include <algorithm>
#include <new>

#include "decode/held_file_source.h"

namespace {

PictureStatus StatusOf(EcgStatus status) {
    switch (status) {
        case EcgStatus::Decoded:
            return PictureStatus::Decoded;
        case EcgStatus::NotEcg:
            return PictureStatus::NotEcg;
        case EcgStatus::CannotOpen:
            return PictureStatus::CannotOpen;
        case EcgStatus::PictureGone:
            return PictureStatus::PictureGone;
        case EcgStatus::NoRoom:  // its own image is always as wide as the picture
            return PictureStatus::TooLarge;
    }
    return PictureStatus::NotEcg;
}

}  // namespace

DecodedPicture ExaminePicture(const std::string& path) {
    HeldFileSource file(path.c_str());
    return ExaminePicture(file, path.c_str());
}

DecodedPicture ExaminePicture(PictureSource& file, const char* paletteName) {
    const ColourTable black{};  // the colours when no palette is usable
    DecodedPicture decoded;
    decoded.picture = ReadEcgPicture(file, paletteName, black);
    decoded.status = StatusOf(decoded.picture.status);
    return decoded;
}

DecodedPicture ExamineToConvert(PictureSource& file, const char* paletteName) {
    const ColourTable black{};
    DecodedPicture decoded;
    decoded.picture = ReadEcgPicture(file, paletteName, black);
    decoded.status = StatusOf(decoded.picture.status);
    if (decoded.status == PictureStatus::Decoded && PixelCount(decoded.picture) > kMaxPicturePixels) {
        decoded.status = PictureStatus::TooLarge;
    }
    return decoded;
}

void ReadPixels(PictureSource& file, DecodedPicture& decoded) {
    EcgPicture& picture = decoded.picture;
    IndexedImage& image = decoded.image;
    image.width = picture.width;
    image.height = picture.height;
    image.colours = picture.colours;
    try {
        image.pixels.resize(static_cast<std::size_t>(PixelCount(picture)));
    } catch (const std::bad_alloc&) {
        decoded.status = PictureStatus::NoMemory;
        return;
    }
    decoded.status = StatusOf(ReadEcgRows(file, picture, TopDownRows(image.pixels.data(), image.width)));
}

DecodedPicture DecodePicture(const std::string& path) {
    HeldFileSource file(path.c_str());
    DecodedPicture decoded = ExamineToConvert(file, path.c_str());
    if (decoded.status == PictureStatus::Decoded) ReadPixels(file, decoded);
    return decoded;
}

Shortfall ShortfallOf(const EcgPicture& picture, std::uint64_t fileSize) {
    const std::uint64_t pixels = PixelCount(picture);
    // The larger of the two is taken, so a size given too small cannot contradict the bytes
    // already read.
    return ShortfallOfSize(picture,
                           picture.bytesRead < pixels ? picture.bytesRead : std::max(fileSize, picture.bytesRead));
}

Shortfall ShortfallOfSize(const EcgPicture& picture, std::uint64_t size) {
    const std::uint64_t pixels = PixelCount(picture);
    const std::uint64_t data = size > kEelTailSize ? size - kEelTailSize : 0;
    Shortfall shortfall;
    if (data >= pixels) return shortfall;
    // 512 x 512 needs 262144 bytes. A file of 262100 has 262068 before its tail: 76 missing, 32
    // filled from the tail, 44 zero. In a file shorter than a tail, data is 0 and every byte
    // counts as tail.
    shortfall.missing = pixels - data;
    shortfall.fromTail = std::min<std::uint64_t>(shortfall.missing, size - data);
    shortfall.zero = shortfall.missing - shortfall.fromTail;
    return shortfall;
}
