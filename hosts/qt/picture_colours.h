// The 256 colours of a picture read through a Qt device: from the palette
// the core finds for the device's file name (companion in any case, then
// default.epl, raw palettes, links), else a grey ramp of the indices so the
// picture stays visible. Says with qWarning when it falls back to grey.
#pragma once

#include <QtCore/QIODevice>
#include <QtCore/QString>
#include <QtCore/QVector>
#include <QtGui/QRgb>

// How a device is named in messages: its file name, or what kind it is.
QString DeviceName(const QIODevice* device);

// The colour table for the picture on `device`, 256 qRgb entries.
QVector<QRgb> PictureColours(QIODevice* device);
