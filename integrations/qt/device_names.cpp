/*
 * Describes a device for messages and for opening by name, and converts colour tables; a file is
 * recognised by a cast to QFile.
 */
#include "device_names.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

QString DeviceName(const QIODevice* device) {
    if (device == nullptr) return QStringLiteral("(no device)");
    const auto* file = qobject_cast<const QFile*>(device);
    if (file != nullptr && !file->fileName().isEmpty()) return file->fileName();
    return QStringLiteral("(a %1 without a file name)").arg(QString::fromLatin1(device->metaObject()->className()));
}

QByteArray NativeFileName(const QIODevice* device) {
    const auto* file = qobject_cast<const QFile*>(device);
    if (file == nullptr || file->fileName().isEmpty()) return QByteArray();
    // A resource such as ":/a.ecg" has a file name but no native path, so it gives an empty name
    // here.
    if (!QFileInfo(file->fileName()).isNativePath()) return QByteArray();
    return QFile::encodeName(file->fileName());
}

QVector<QRgb> ToRgb(const ColourTable& table) {
    QVector<QRgb> colours;
    colours.reserve(256);
    for (const ColourEntry& entry : table.entries) colours.append(qRgb(entry.red, entry.green, entry.blue));
    return colours;
}
