#include "area_average.h"

#include <algorithm>
#include <new>

bool AreaAverage::Start(std::uint32_t width, std::uint32_t height, const ColourTable& colours,
                        const ThumbnailLayout& out) {
    width_ = width;
    height_ = height;
    colours_ = &colours;
    out_ = out;
    nextRow_ = outRow_ = 0;
    const std::size_t sums = std::size_t{out.size.width} * 3;
    across_.reset(new (std::nothrow) std::uint32_t[sums]);
    sums_.reset(new (std::nothrow) std::uint64_t[sums]());
    return across_ && sums_;
}

// Picture pixel x spans [x * outWidth, (x + 1) * outWidth) and thumbnail
// column c spans [c * width, (c + 1) * width): each pixel goes to the
// columns it overlaps, weighed by the overlap. The index-0 rest of a row
// goes the same way as one span, column by column, so a row the file cut
// short costs its known pixels, not its width.
void AreaAverage::SpreadAcross(const std::uint8_t* indices, std::uint32_t known) {
    const std::uint64_t unit = out_.size.width;
    std::fill(across_.get(), across_.get() + unit * 3, 0);
    std::uint32_t* column = across_.get();
    std::uint64_t columnEnd = width_;
    auto add = [&](std::uint64_t from, std::uint64_t end, const ColourEntry& colour) {
        while (from < end) {
            const std::uint64_t to = std::min(end, columnEnd);
            // Within one column: at most its width of units.
            const auto weight = static_cast<std::uint32_t>(to - from);
            column[0] += weight * colour.red;
            column[1] += weight * colour.green;
            column[2] += weight * colour.blue;
            if (to == columnEnd) {
                column += 3;
                columnEnd += width_;
            }
            from = to;
        }
    };
    if (known > width_) known = width_;
    for (std::uint32_t x = 0; x < known; ++x) {
        add(std::uint64_t{x} * unit, (std::uint64_t{x} + 1) * unit, colours_->entries[indices[x]]);
    }
    add(std::uint64_t{known} * unit, std::uint64_t{width_} * unit, colours_->entries[0]);
}

void AreaAverage::AddRow(const std::uint8_t* indices, std::uint32_t known) {
    if (nextRow_ >= height_) return;
    SpreadAcross(indices, known);
    AddDown(1);
}

// A row of one colour gives every column its whole width of it.
void AreaAverage::AddUniformRows(std::uint8_t index, std::uint32_t count) {
    count = std::min(count, height_ - nextRow_);
    if (count == 0) return;
    const ColourEntry& colour = colours_->entries[index];
    for (std::size_t i = 0; i < std::size_t{out_.size.width} * 3; i += 3) {
        across_[i] = width_ * colour.red;
        across_[i + 1] = width_ * colour.green;
        across_[i + 2] = width_ * colour.blue;
    }
    AddDown(count);
}

// The same split down for `rows` rows alike: together they span
// [nextRow * outHeight, (nextRow + rows) * outHeight), and thumbnail row r
// spans [r * height, (r + 1) * height).
void AreaAverage::AddDown(std::uint32_t rows) {
    const std::size_t count = std::size_t{out_.size.width} * 3;
    const std::uint64_t unit = out_.size.height;
    const std::uint64_t end = (std::uint64_t{nextRow_} + rows) * unit;
    for (std::uint64_t from = std::uint64_t{nextRow_} * unit; from < end;) {
        const std::uint64_t rowEnd = (std::uint64_t{outRow_} + 1) * height_;
        const std::uint64_t to = std::min(end, rowEnd);
        const std::uint64_t weight = to - from;
        for (std::size_t i = 0; i < count; ++i) sums_[i] += std::uint64_t{across_[i]} * weight;
        if (to == rowEnd) EmitRow();
        from = to;
    }
    nextRow_ += rows;
}

// Every thumbnail pixel's weights add up to width * height.
void AreaAverage::EmitRow() {
    const std::uint64_t total = std::uint64_t{width_} * height_;
    auto mean = [&](std::size_t i) { return static_cast<std::uint8_t>((sums_[i] + total / 2) / total); };
    std::uint8_t* row = out_.top + static_cast<std::ptrdiff_t>(outRow_) * out_.step;
    for (std::size_t x = 0, i = 0; x < out_.size.width; ++x, i += 3) {
        const std::uint8_t red = mean(i), green = mean(i + 1), blue = mean(i + 2);
        switch (out_.pixels) {
            case ThumbnailPixels::Rgb:
                row[0] = red, row[1] = green, row[2] = blue;
                row += 3;
                break;
            case ThumbnailPixels::Bgra:
                row[0] = blue, row[1] = green, row[2] = red, row[3] = 255;
                row += 4;
                break;
            case ThumbnailPixels::Rgba:
                row[0] = red, row[1] = green, row[2] = blue, row[3] = 255;
                row += 4;
                break;
        }
    }
    std::fill(sums_.get(), sums_.get() + std::size_t{out_.size.width} * 3, 0);
    ++outRow_;
}
