#include "thumbnail.h"

#include <memory>
#include <new>

#include "area_average.h"

namespace {

// The decode's rows, averaged as they come through one row of room.
class AveragedRows final : public RowSink {
public:
    AveragedRows(AreaAverage& average, std::uint8_t* room) : average_(average), room_(room) {}

    std::uint8_t* RowRoom() override { return room_; }
    void TakeRow(const std::uint8_t* indices, std::size_t delivered) override {
        average_.AddRow(indices, static_cast<std::uint32_t>(delivered));
    }
    void TakeBlankRows(std::uint32_t count) override { average_.AddUniformRows(0, count); }

private:
    AreaAverage& average_;
    std::uint8_t* room_;
};

}  // namespace

ThumbnailStatus ReadThumbnail(PictureSource& source, EcgPicture& picture, const ThumbnailLayout& out) {
    if (picture.status != EcgStatus::Decoded || PixelCount(picture) == 0 || out.size.width == 0 ||
        out.size.height == 0) {
        return ThumbnailStatus::NoSize;
    }
    std::unique_ptr<std::uint8_t[]> room(new (std::nothrow) std::uint8_t[picture.width]);
    AreaAverage average;
    if (!room || !average.Start(picture.width, picture.height, picture.colours, out)) return ThumbnailStatus::NoMemory;
    AveragedRows rows(average, room.get());
    if (ReadEcgRows(source, picture, rows) != EcgStatus::Decoded) return ThumbnailStatus::PictureGone;
    return ThumbnailStatus::Made;
}

ThumbnailStatus AverageIndices(const std::uint8_t* indices, std::uint32_t width, std::uint32_t height,
                               const ColourTable& colours, const ThumbnailLayout& out) {
    if (width == 0 || height == 0 || width > 65535 || height > 65535 || out.size.width == 0 || out.size.height == 0) {
        return ThumbnailStatus::NoSize;
    }
    AreaAverage average;
    if (!average.Start(width, height, colours, out)) return ThumbnailStatus::NoMemory;
    for (std::uint32_t y = 0; y < height; ++y) average.AddRow(indices + std::size_t{y} * width, width);
    return ThumbnailStatus::Made;
}
