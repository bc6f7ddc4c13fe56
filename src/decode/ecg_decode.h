// The one decode of an ECG picture, under every host. In two steps, as a
// host needs them: ReadEcgPicture finds the tail, takes the size and finds
// the palette; the caller then makes room for the rows, however it lays
// them out, and ReadEcgRows fills them from offset 0 of the source, each
// row read on from where the one before ended. The
// first width x height bytes are the pixels; a source shorter than that
// gives its tail's bytes as pixels too, and every pixel it does not
// deliver is index 0. Nothing is kept between calls, so pictures may be
// decoded on several threads at once.
#pragma once

#include <cstddef>
#include <cstdint>

#include "eel/colour.h"
#include "eel/palette.h"
#include "eel/probe.h"
#include "picture_source.h"

enum class EcgStatus {
    Decoded,      // ReadEcgPicture: size and colours known; ReadEcgRows: rows filled
    NotEcg,       // the tail is not that of an ECG picture
    CannotOpen,   // the source cannot be read at all; systemError says why
    PictureGone,  // the rows could not be reached again; systemError says why
    NoRoom,       // ReadEcgRows: the layout's rows are narrower than the picture
};

struct EcgPicture {
    EcgStatus status = EcgStatus::NotEcg;
    int systemError = 0;         // CannotOpen and PictureGone: the errno value
    std::uint16_t width = 0;     // as the tail says, once it is a picture
    std::uint16_t height = 0;
    ColourTable colours{};       // the palette's, or the caller's fallback
    PaletteFound palette;        // which file coloured it; origin None for the fallback
    std::uint64_t bytesRead = 0;  // after ReadEcgRows: the bytes the rows got
};

// Where the rows go: the top row at `top`, each next row `step` bytes on
// (negative for bottom-up), each with room for `room` bytes; bytes beyond
// the width are left as they are.
struct RowLayout {
    std::uint8_t* top = nullptr;
    std::ptrdiff_t step = 0;
    std::size_t room = 0;
};

// Rows one after the other from `pixels`, each `stride` bytes.
RowLayout TopDownRows(std::uint8_t* pixels, std::size_t stride);
// The same, but the first row in memory is the picture's bottom row, as in
// a Windows bitmap.
RowLayout BottomUpRows(std::uint8_t* pixels, std::size_t stride, std::uint16_t height);

// Where the rows go when they are consumed as they come rather than laid
// out in memory (a thumbnail averaging them, say): the decode asks for room
// for each row, then hands the finished row back, top row first. Once the
// source runs dry the rest of the picture is index 0, handed over in one
// call, so a tail that claims far more rows than the file holds costs no
// pass over them.
class RowSink {
public:
    // Room for the next row: at least the picture's width in bytes.
    virtual std::uint8_t* RowRoom() = 0;
    // The row now in that room: width indices, the first `delivered` (1 to
    // width) from the source, index 0 past them.
    virtual void TakeRow(const std::uint8_t* indices, std::size_t delivered) = 0;
    // The last `count` rows (1 and up): index 0 throughout; no room was asked for.
    virtual void TakeBlankRows(std::uint32_t count) = 0;

protected:
    ~RowSink() = default;
};

// Reads the tail; for a picture, takes its size and fills `colours` from
// the palette found for `paletteName` (the picture's name under the build's
// rules), or from `fallback` when none is usable or `paletteName` is null.
EcgPicture ReadEcgPicture(PictureSource& source, const char* paletteName, const ColourTable& fallback);

// The same from a tail already read (the plug-in reads it through its own
// probe): CannotOpen with its reason for ProbeUnreadable, NotEcg for
// anything but a picture.
EcgPicture PictureOfTail(const TailReading& tail, const char* paletteName, const ColourTable& fallback);

// Fills the rows `layout` describes, top row first, and records in
// `picture` how many bytes they got. Returns Decoded; PictureGone when the
// source could not be read again, or NoRoom when a row has less room than
// the width (the rows are then untouched).
EcgStatus ReadEcgRows(PictureSource& source, EcgPicture& picture, const RowLayout& layout);

// The same, every row handed to `sink` in turn; never NoRoom.
EcgStatus ReadEcgRows(PictureSource& source, EcgPicture& picture, RowSink& sink);

// A part of the picture: `columns` x `rows` pixels whose top left pixel
// is (`left`, `top`).
struct PicturePart {
    std::uint32_t left = 0;
    std::uint32_t top = 0;
    std::uint32_t columns = 0;
    std::uint32_t rows = 0;
};

// The part lies inside the picture (an empty part anywhere up to its edge).
bool PartFits(const EcgPicture& picture, const PicturePart& part);

// Fills the rows of `part` as ReadEcgRows would have filled them, reading
// only the part's own bytes, so a viewer that asks for a strip at a time
// pays for each pixel once: every pixel is the source's byte at its place,
// index 0 where the source ends first. `layout`'s rows need room for the
// part's columns (NoRoom otherwise, rows untouched); a part outside the
// picture is NoRoom too. bytesRead counts the bytes the part got.
EcgStatus ReadEcgPart(PictureSource& source, EcgPicture& picture, const PicturePart& part, const RowLayout& layout);

// width x height, in 64 bits so that no product can wrap.
std::uint64_t PixelCount(const EcgPicture& picture);
