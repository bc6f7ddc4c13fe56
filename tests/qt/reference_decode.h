// What the DLL's decode gives for a file, as a top-down picture: the same
// portable decode (ReadEcgPicture, then ReadEcgRows) into zero-filled rows
// laid out the way Qt holds them. The oracle of the Qt plug-in's tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <QtGui/QImage>

#include "decode/ecg_decode.h"

struct ReferencePicture {
    EcgStatus status = EcgStatus::NotEcg;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // width x height indices, top row first
    QVector<QRgb> colours;             // the block's 256 entries
    PaletteOrigin palette = PaletteOrigin::None;
};

ReferencePicture DecodeLikeTheDll(const std::string& path);

// The first difference between a picture read through Qt and the
// reference, in words; "" when every pixel and every colour agree.
// `colours` stands in for the reference's table (e.g. the grey ramp).
std::string FirstDifference(const QImage& image, const ReferencePicture& reference,
                            const QVector<QRgb>& colours);

// GreyRampTable() as Qt colours.
QVector<QRgb> GreyRampColours();

// Whether Qt's reading of `path` (a null image when Qt refused it) agrees
// with the DLL's decode: "" when it does, else the first disagreement.
// Qt may refuse what the DLL decodes only when a QImage cannot hold it:
// no pixels, or beyond Qt 6's default reader limit (128 MB at 4 bytes a
// pixel). `named`: the device was the file itself, so its palette applies;
// otherwise the grey ramp.
std::string CompareWithTheDll(const std::string& path, const QImage& image, bool named);
