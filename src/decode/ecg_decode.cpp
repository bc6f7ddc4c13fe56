#include "ecg_decode.h"

#include <cstring>

RowLayout TopDownRows(std::uint8_t* pixels, std::size_t stride) {
    return {pixels, static_cast<std::ptrdiff_t>(stride), stride};
}

RowLayout BottomUpRows(std::uint8_t* pixels, std::size_t stride, std::uint16_t height) {
    // The picture's top row is the last in memory: stride 4 and height 3 start at byte 8 and step
    // by -4. Height 0 is kept apart because height - 1 would wrap.
    std::uint8_t* top = height == 0 ? pixels : pixels + (std::size_t{height} - 1u) * stride;
    return {top, -static_cast<std::ptrdiff_t>(stride), stride};
}

EcgPicture ReadEcgPicture(PictureSource& source, const char* paletteName, const ColourTable& fallback) {
    TailReading tail;
    if (source.Open(tail.openError)) {
        tail = ReadTailOf(source);
        source.Close();
    }
    return PictureOfTail(tail, paletteName, fallback);
}

EcgPicture PictureOfTail(const TailReading& tail, const char* paletteName, const ColourTable& fallback) {
    EcgPicture picture;
    if (tail.kind != ProbeImage) {
        picture.status = tail.kind == ProbeUnreadable ? EcgStatus::CannotOpen : EcgStatus::NotEcg;
        picture.systemError = tail.openError;
        return picture;
    }
    picture.width = tail.header.width;
    picture.height = tail.header.height;
    picture.colours = fallback;
    if (paletteName != nullptr) FindCompanionPalette(paletteName, picture.colours, picture.palette);
    picture.status = EcgStatus::Decoded;
    return picture;
}

EcgStatus ReadEcgRows(PictureSource& source, EcgPicture& picture, const RowLayout& layout) {
    picture.bytesRead = 0;
    const std::size_t width = picture.width;
    if (layout.room < width) return picture.status = EcgStatus::NoRoom;
    int error = 0;
    if (!source.Open(error)) {
        picture.systemError = error;
        return picture.status = EcgStatus::PictureGone;
    }
    // One read per row, on from where the last one ended, whatever it
    // delivered: past the end of the source every pixel is index 0.
    for (std::uint32_t y = 0; y < picture.height; ++y) {
        std::uint8_t* row = layout.top + static_cast<std::ptrdiff_t>(y) * layout.step;
        const std::size_t got = source.ReadAt(picture.bytesRead, row, width);
        if (got < width) std::memset(row + got, 0, width - got);
        picture.bytesRead += got;
    }
    source.Close();
    return picture.status = EcgStatus::Decoded;
}

EcgStatus ReadEcgRows(PictureSource& source, EcgPicture& picture, RowSink& sink) {
    picture.bytesRead = 0;
    const std::size_t width = picture.width;
    int error = 0;
    if (!source.Open(error)) {
        picture.systemError = error;
        return picture.status = EcgStatus::PictureGone;
    }
    for (std::uint32_t y = 0; y < picture.height; ++y) {
        std::uint8_t* row = sink.RowRoom();
        const std::size_t got = width == 0 ? 0 : source.ReadAt(picture.bytesRead, row, width);
        picture.bytesRead += got;
        if (got == 0) {
            sink.TakeBlankRows(picture.height - y);
            break;
        }
        if (got < width) std::memset(row + got, 0, width - got);
        sink.TakeRow(row, got);
        // A source delivers fewer bytes only once they run out.
        if (got < width) {
            if (y + 1u < picture.height) sink.TakeBlankRows(picture.height - y - 1u);
            break;
        }
    }
    source.Close();
    return picture.status = EcgStatus::Decoded;
}

bool PartFits(const EcgPicture& picture, const PicturePart& part) {
    return std::uint64_t{part.left} + part.columns <= picture.width &&
           std::uint64_t{part.top} + part.rows <= picture.height;
}

EcgStatus ReadEcgPart(PictureSource& source, EcgPicture& picture, const PicturePart& part, const RowLayout& layout) {
    picture.bytesRead = 0;
    if (!PartFits(picture, part) || layout.room < part.columns) return picture.status = EcgStatus::NoRoom;
    if (part.columns == 0 || part.rows == 0) return picture.status = EcgStatus::Decoded;
    int error = 0;
    if (!source.Open(error)) {
        picture.systemError = error;
        return picture.status = EcgStatus::PictureGone;
    }
    // The pixels fill the file from offset 0, row after row.
    std::uint64_t offset = std::uint64_t{part.top} * picture.width + part.left;
    for (std::uint32_t y = 0; y < part.rows; ++y, offset += picture.width) {
        std::uint8_t* row = layout.top + static_cast<std::ptrdiff_t>(y) * layout.step;
        const std::size_t got = source.ReadAt(offset, row, part.columns);
        if (got < part.columns) std::memset(row + got, 0, part.columns - got);
        picture.bytesRead += got;
    }
    source.Close();
    return picture.status = EcgStatus::Decoded;
}

std::uint64_t PixelCount(const EcgPicture& picture) {
    return std::uint64_t{picture.width} * picture.height;
}
