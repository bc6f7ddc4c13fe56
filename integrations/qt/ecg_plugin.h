// The Qt image-format plug-in for ECG pictures: claims the format "ecg"
// (the suffix) and, whatever the name, any random-access device whose last
// 32 bytes are an ECG tail. Never a palette, a sequential device, or a
// file without the tail. Reading only.
#pragma once

#include <QtGui/QImageIOPlugin>

class EcgPlugin : public QImageIOPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QImageIOHandlerFactoryInterface_iid FILE "ecg.json")

public:
    Capabilities capabilities(QIODevice* device, const QByteArray& format) const override;
    QImageIOHandler* create(QIODevice* device, const QByteArray& format = QByteArray()) const override;
};
