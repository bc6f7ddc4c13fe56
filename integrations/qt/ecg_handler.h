// Reads one ECG picture from a Qt device: Format_Indexed8, top row first,
// coloured by the palette beside its file (else a grey ramp). Answers the size and the format from
// the tail before reading. read() returns false, with the reason in a
// qWarning naming the file, for anything that is no longer a readable ECG
// picture; a short file gives the short picture, as the DLL does.
#pragma once

#include <QtGui/QImageIOHandler>

class EcgHandler : public QImageIOHandler {
public:
    // Whether `device` is random-access and its last 32 bytes are the
    // tail of an ECG picture; its position stays as it was.
    static bool canRead(QIODevice* device);

    bool canRead() const override;
    bool read(QImage* image) override;
    QVariant option(ImageOption option) const override;
    bool supportsOption(ImageOption option) const override;
};
