#include "thumbnail.h"

#include <cstring>
#include <vector>

#include "area_average.h"
#include "decode/ecg_decode.h"
#include "decode/file_source.h"
#include "row_tap.h"
#include "thumbnail_size.h"

namespace {

// Colours each finished row of indices and hands it to the averaging.
class ColouredRows : public RowConsumer {
public:
    ColouredRows(const ColourTable& colours, std::uint32_t width, AreaAverage& average)
        : colours_(colours), rgb_(std::size_t{width} * 3), average_(average) {}

    void TakeRow(const std::uint8_t* indices, bool sameAsLast) override {
        if (sameAsLast) {
            average_.RepeatRow();
            return;
        }
        for (std::size_t x = 0; x < rgb_.size() / 3; ++x) {
            const ColourEntry& colour = colours_.entries[indices[x]];
            rgb_[x * 3] = colour.red;
            rgb_[x * 3 + 1] = colour.green;
            rgb_[x * 3 + 2] = colour.blue;
        }
        average_.AddRow(rgb_.data());
    }

private:
    const ColourTable& colours_;
    std::vector<std::uint8_t> rgb_;
    AreaAverage& average_;
};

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
    const ThumbnailSize size = FitWithin(picture.width, picture.height, limit);
    AreaAverage average(picture.width, picture.height, result.image, size.width, size.height);
    ColouredRows rows(picture.colours, picture.width, average);
    RowTap tap(file, rows);
    std::vector<std::uint8_t> row(picture.width);
    // Every row into the same buffer: the tap passes each on when it is done.
    const RowLayout oneRow{row.data(), 0, row.size()};
    if (ReadEcgRows(tap, picture, oneRow) != EcgStatus::Decoded) {
        return Failed(std::string("cannot read its pixels again: ") + std::strerror(picture.systemError));
    }
    result.made = true;
    result.palette = picture.palette.origin;
    result.paletteFound = picture.palette;
    return result;
}
