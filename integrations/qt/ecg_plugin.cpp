#include "ecg_plugin.h"

#include "ecg_handler.h"

QImageIOPlugin::Capabilities EcgPlugin::capabilities(QIODevice* device, const QByteArray& format) const {
    const bool ours = format.toLower() == "ecg";
    if (!format.isEmpty() && !ours) return {};
    // Without a device Qt asks which formats the plug-in reads at all.
    if (device == nullptr) return ours ? CanRead : Capabilities();
    // With one, whether this device holds such a picture: the suffix alone
    // is not enough, so that a misnamed file can go to a plug-in that fits.
    return EcgHandler::canRead(device) ? CanRead : Capabilities();
}

QImageIOHandler* EcgPlugin::create(QIODevice* device, const QByteArray&) const {
    auto* handler = new EcgHandler;
    handler->setDevice(device);
    handler->setFormat("ecg");
    return handler;
}
