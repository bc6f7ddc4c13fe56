#include "thumbnail.h"

#include <cerrno>
#include <cstring>

#include "decode/ecg_decode.h"
#include "decode/file_source.h"
#include "thumbnail/thumbnail.h"

namespace {

Thumbnail Failed(std::string problem) {
    Thumbnail result;
    result.problem = std::move(problem);
    return result;
}

}  // namespace

Thumbnail MakeThumbnail(const char* path, std::uint32_t limit) {
    NamedFileSource file(path);
    EcgPicture picture = ReadEcgPicture(file, path, GreyRampTable());
    if (picture.status == EcgStatus::CannotOpen) return Failed(std::string("cannot read: ") + std::strerror(picture.systemError));
    if (picture.status != EcgStatus::Decoded) return Failed("is not an ECG picture (no ECG tail at its end)");
    if (picture.width == 0 || picture.height == 0) return Failed("is an ECG picture with no pixels (its tail says 0 wide or 0 tall)");

    Thumbnail result;
    const ThumbnailSize size = FitThumbnail(picture.width, picture.height, limit);
    switch (ReadThumbnail(file, picture, result.image.Allocate(size))) {
        case ThumbnailStatus::Made: break;
        case ThumbnailStatus::PictureGone:
            return Failed(std::string("cannot read its pixels again: ") + std::strerror(picture.systemError));
        case ThumbnailStatus::NoMemory: return Failed(std::strerror(ENOMEM));
        case ThumbnailStatus::NoSize: return Failed("has no thumbnail of that size");
    }
    result.made = true;
    result.palette = picture.palette.origin;
    result.paletteFound = picture.palette;
    return result;
}
