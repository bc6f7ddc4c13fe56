#include "area_average.h"

#include <algorithm>

AreaAverage::AreaAverage(std::uint32_t width, std::uint32_t height, RgbImage& out,
                         std::uint32_t outWidth, std::uint32_t outHeight)
    : width_(width), height_(height), out_(out),
      across_(std::size_t{outWidth} * 3), sums_(std::size_t{outWidth} * 3) {
    out_.width = outWidth;
    out_.height = outHeight;
    out_.pixels.assign(std::size_t{outWidth} * outHeight * 3, 0);
}

// Picture pixel x spans [x * outWidth, (x + 1) * outWidth) and thumbnail
// column c spans [c * width, (c + 1) * width): each pixel goes to the one
// or two columns it overlaps (two at most, the thumbnail being no wider),
// weighed by the overlap.
void AreaAverage::SpreadAcross(const std::uint8_t* rgb) {
    std::fill(across_.begin(), across_.end(), 0);
    const std::uint64_t unit = out_.width;
    for (std::uint32_t x = 0; x < width_; ++x) {
        const std::uint64_t start = x * unit, end = start + unit;
        std::uint64_t column = start / width_;
        for (std::uint64_t from = start; from < end; ++column) {
            const std::uint64_t to = std::min(end, (column + 1) * width_);
            for (int channel = 0; channel < 3; ++channel) {
                across_[column * 3 + static_cast<unsigned>(channel)] += (to - from) * rgb[x * 3 + static_cast<unsigned>(channel)];
            }
            from = to;
        }
    }
}

void AreaAverage::AddToRow(std::uint64_t weight) {
    for (std::size_t i = 0; i < sums_.size(); ++i) sums_[i] += across_[i] * weight;
}

// Every thumbnail pixel's weights add up to width * height.
void AreaAverage::EmitRow() {
    const std::uint64_t total = std::uint64_t{width_} * height_;
    std::uint8_t* row = out_.Row(outRow_);
    for (std::size_t i = 0; i < sums_.size(); ++i) {
        row[i] = static_cast<std::uint8_t>((sums_[i] + total / 2) / total);
    }
    std::fill(sums_.begin(), sums_.end(), 0);
    ++outRow_;
}

void AreaAverage::AddRow(const std::uint8_t* rgb) {
    if (nextRow_ >= height_) return;
    SpreadAcross(rgb);
    AddDown();
}

void AreaAverage::RepeatRow() {
    if (nextRow_ == 0 || nextRow_ >= height_) return;
    AddDown();
}

// The same split down: picture row y spans [y * outHeight, (y + 1) * outHeight)
// and thumbnail row r spans [r * height, (r + 1) * height).
void AreaAverage::AddDown() {
    const std::uint64_t unit = out_.height;
    const std::uint64_t start = nextRow_ * unit, end = start + unit;
    for (std::uint64_t from = start; from < end;) {
        const std::uint64_t to = std::min(end, (std::uint64_t{outRow_} + 1) * height_);
        AddToRow(to - from);
        if (to == (std::uint64_t{outRow_} + 1) * height_) EmitRow();
        from = to;
    }
    ++nextRow_;
}
