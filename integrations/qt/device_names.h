// How the Qt plug-in names a device and finds the palette beside it: the
// core's search (companion in any case, then default.epl, raw palettes,
// links) by the device's file name, else a grey ramp of the indices so the
// picture stays visible.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QIODevice>
#include <QtCore/QString>
#include <QtCore/QVector>
#include <QtGui/QRgb>

#include "eel/colour.h"

// How a device is named in messages: its file name, or what kind it is.
QString DeviceName(const QIODevice* device);

// The name the core can open the device's file by, or "" for a device that
// is no file, or a file only Qt can open (a resource, say).
QByteArray NativeFileName(const QIODevice* device);

// A colour table as Qt's 256 qRgb entries.
QVector<QRgb> ToRgb(const ColourTable& table);
