// A picture read through Qt against the independent model's reading of the
// same file (model_picture.h, in tests/support): the size, every pixel and
// every colour. The oracle of the Qt plug-in's tests; it runs no src/ code.
#pragma once

#include <string>

#include <QtGui/QImage>

#include "model_picture.h"

// The model's palette as Qt's 256 colours.
QVector<QRgb> ModelColours(const model::PictureFile& picture);

// Index i shown as grey i, as the plug-in shows a picture no palette colours.
QVector<QRgb> GreyRampColours();

// The first difference between a picture read through Qt and the model's
// reading, in words; "" when every pixel and every colour agree.
// `colours` is the table expected (the model's palette or the grey ramp).
std::string FirstDifference(const QImage& image, const model::PictureFile& picture, const QVector<QRgb>& colours);

// Whether Qt's reading of `path` (a null image when Qt refused it) agrees
// with the model: "" when it does, else the first disagreement. Qt may
// refuse a picture only when a QImage cannot hold it: no pixels, or beyond
// Qt 6's default reader limit (128 MB at 4 bytes a pixel). `named`: the
// device was the file itself, so its palette applies; otherwise the grey
// ramp.
std::string CompareWithTheModel(const std::string& path, const QImage& image, bool named);
