// Shrinks an RGB picture handed over row by row into a thumbnail, each
// thumbnail pixel the average of the picture's area it covers, pixels cut
// by its edges weighed by the part inside. An average over the whole area
// is what keeps fine patterns (dithering, checkerboards) from aliasing into
// stripes. Weights are whole numbers (a picture pixel is `thumbnail width`
// units wide, a thumbnail pixel `picture width` units), so sums are exact
// and only the final division rounds. Only one row of sums is held, never
// the picture: memory grows with the thumbnail's width alone.
#pragma once

#include <cstdint>
#include <vector>

#include "rgb_image.h"

class AreaAverage {
public:
    // Sizes 1 to 65535 across and down; the thumbnail no larger than the
    // picture on either side. `out` is sized here and filled as rows arrive.
    AreaAverage(std::uint32_t width, std::uint32_t height, RgbImage& out,
                std::uint32_t outWidth, std::uint32_t outHeight);

    // The picture's next row, top-down, width * 3 bytes; exactly `height`
    // calls fill every row of the thumbnail.
    void AddRow(const std::uint8_t* rgb);
    // The row before once more (after at least one AddRow), without
    // spreading it across again.
    void RepeatRow();

private:
    void SpreadAcross(const std::uint8_t* rgb);
    void AddDown();
    void AddToRow(std::uint64_t weight);
    void EmitRow();

    std::uint32_t width_, height_;
    RgbImage& out_;
    std::uint32_t nextRow_ = 0;      // the picture row AddRow gets next
    std::uint32_t outRow_ = 0;       // the thumbnail row being summed
    std::vector<std::uint64_t> across_;  // this picture row, summed per thumbnail column
    std::vector<std::uint64_t> sums_;    // the thumbnail row, summed over the picture rows so far
};
