// Shrinks a picture handed over row by row as palette indices into a
// thumbnail, each thumbnail pixel the average colour of the picture's area
// it covers, pixels cut by its edges weighed by the part inside. An average
// over the whole area keeps fine patterns (dithering, checkerboards) from
// aliasing into stripes. Weights are whole numbers (a picture pixel is
// `thumbnail width` units wide, a thumbnail pixel `picture width` units;
// the same down), so the sums are exact and only the final division
// rounds, half up. Only one row of sums is held, never the picture: memory
// grows with the thumbnail's width alone. No exceptions: Start says whether
// there was memory.
#pragma once

#include <cstdint>
#include <memory>

#include "eel/colour.h"
#include "thumbnail_layout.h"

class AreaAverage {
public:
    // `width` x `height` (1 to 65535 each) into `out` (1 and up each way);
    // `colours` must outlive the averaging. False when there is no memory
    // for the sums.
    bool Start(std::uint32_t width, std::uint32_t height, const ColourTable& colours, const ThumbnailLayout& out);

    // The picture's next row, top-down: `width` indices, of which those
    // from `known` on are index 0 (and not read). Exactly `height` rows in
    // all (rows and runs together) fill every thumbnail row.
    void AddRow(const std::uint8_t* indices, std::uint32_t known);
    // The next `count` rows, every pixel `index`.
    void AddUniformRows(std::uint8_t index, std::uint32_t count);

private:
    void SpreadAcross(const std::uint8_t* indices, std::uint32_t known);
    void AddDown(std::uint32_t rows);
    void EmitRow();

    std::uint32_t width_ = 0, height_ = 0;
    const ColourTable* colours_ = nullptr;
    ThumbnailLayout out_;
    std::uint32_t nextRow_ = 0;  // the picture row that comes next
    std::uint32_t outRow_ = 0;   // the thumbnail row being summed
    // This picture row, summed per thumbnail column, R G B: at most
    // width units of 255 each, so 32 bits hold it (and the 32-bit builds
    // multiply it in one step).
    std::unique_ptr<std::uint32_t[]> across_;
    std::unique_ptr<std::uint64_t[]> sums_;    // the thumbnail row, summed over the picture rows so far
};
