// What the Qt plug-in says about a device: its name in messages, the file
// name the core's palette search goes by (none for a device that is no
// file), and a colour table as Qt holds it.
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
