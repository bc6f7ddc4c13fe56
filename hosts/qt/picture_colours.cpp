#include "picture_colours.h"

#include <mutex>

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QtDebug>

#include "eel/colour.h"
#include "eel/palette.h"

namespace {

// The palette search keeps the tail it last read in module-wide records;
// viewers decode in several threads at once, so one search at a time.
std::mutex g_paletteSearch;

// The name the core can open the device's file by, or "" for a device
// that is no file, or a file only Qt can open (a resource, say).
QByteArray NativeFileName(const QIODevice* device) {
    const auto* file = qobject_cast<const QFile*>(device);
    if (file == nullptr || file->fileName().isEmpty()) return QByteArray();
    if (!QFileInfo(file->fileName()).isNativePath()) return QByteArray();
    return QFile::encodeName(file->fileName());
}

QVector<QRgb> ToRgb(const ColourTable& table) {
    QVector<QRgb> colours;
    colours.reserve(256);
    for (const ColourEntry& entry : table.entries) colours.append(qRgb(entry.red, entry.green, entry.blue));
    return colours;
}

}  // namespace

QString DeviceName(const QIODevice* device) {
    if (device == nullptr) return QStringLiteral("(no device)");
    const auto* file = qobject_cast<const QFile*>(device);
    if (file != nullptr && !file->fileName().isEmpty()) return file->fileName();
    return QStringLiteral("(a %1 without a file name)").arg(QString::fromLatin1(device->metaObject()->className()));
}

QVector<QRgb> PictureColours(QIODevice* device) {
    ColourTable table = GreyRampTable();  // stays so when no palette is found
    const QByteArray name = NativeFileName(device);
    if (name.isEmpty()) {
        qWarning("ecg: %s: shown in grey: the device has no file name to find the palette by",
                 qUtf8Printable(DeviceName(device)));
        return ToRgb(table);
    }
    PaletteFound found;
    {
        const std::lock_guard<std::mutex> one(g_paletteSearch);
        FindCompanionPalette(name.constData(), table, found);
    }
    if (found.origin == PaletteOrigin::None) {
        qWarning("ecg: %s: shown in grey: no palette found (neither its .EPL nor default.epl)",
                 qUtf8Printable(DeviceName(device)));
    }
    return ToRgb(table);
}
