// The EEL tail and the pixel rows of a picture handed over as a Qt device.
// Only random-access devices qualify: the tail sits at the end, and the rows
// start at offset 0. Peeking leaves the device where it was.
#pragma once

#include <QtCore/QIODevice>
#include <QtGui/QImage>

#include "eel/probe.h"

// The reading of the device's last 32 bytes. A missing, closed or
// sequential device reads as ProbeUnreadable, one shorter than a tail (or
// one that delivers less) as ProbeOther. The position is restored.
TailReading PeekDeviceTail(QIODevice* device);

// Fills `image` (Format_Indexed8, sized as the tail says) with the first
// width x height bytes from offset 0, top row first. Bytes the device does
// not deliver are index 0, as in the DLL's block. Returns the bytes read.
qint64 ReadPixelRows(QIODevice& device, QImage& image);
