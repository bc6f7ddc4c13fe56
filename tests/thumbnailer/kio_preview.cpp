// Asks KDE's KIO for the preview of one file, as Dolphin does (a
// KIO::PreviewJob with the image thumbnailer of kio-extras), and saves the
// picture it gets as a PNG. Run headless (QT_QPA_PLATFORM=offscreen) under
// a D-Bus session of the test's own.
//   kio_preview FILE SIZE OUTPUT
// Prints the file's MIME type and whether the image thumbnailer covers it.
// Exit status: 0 a preview came and was saved, 1 the job failed or gave
// none, 2 usage.
#include <KFileItem>
#include <KIO/PreviewJob>
#include <QApplication>
#include <QMimeDatabase>
#include <QPixmap>
#include <QUrl>

#include <cstdio>

namespace {

// The thumbnailer's MIME types cover `type` exactly or by a "major/*".
bool Covers(const QStringList& types, const QString& type) {
    for (const QString& pattern : types) {
        if (pattern == type) return true;
        if (pattern.endsWith(QLatin1String("/*")) && type.startsWith(pattern.left(pattern.size() - 1))) return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: kio_preview FILE SIZE OUTPUT\n");
        return 2;
    }
    const QUrl url = QUrl::fromLocalFile(QString::fromLocal8Bit(argv[1]));
    const int size = QString::fromLocal8Bit(argv[2]).toInt();
    const QString output = QString::fromLocal8Bit(argv[3]);

    const QString type = QMimeDatabase().mimeTypeForFile(url.toLocalFile()).name();
    std::printf("kio_preview: MIME type %s; the image thumbnailer %s it\n", qPrintable(type),
                Covers(KIO::PreviewJob::supportedMimeTypes(), type) ? "covers" : "does not cover");

    KFileItem item(url, type);
    const QStringList plugins{QStringLiteral("imagethumbnail")};
    auto* job = KIO::filePreview(KFileItemList{item}, QSize(size, size), &plugins);
    int status = 1;
    QObject::connect(job, &KIO::PreviewJob::gotPreview, [&](const KFileItem&, const QPixmap& preview) {
        std::printf("kio_preview: a %d x %d preview\n", preview.width(), preview.height());
        status = preview.save(output, "PNG") ? 0 : 1;
    });
    QObject::connect(job, &KIO::PreviewJob::failed, [](const KFileItem& failed) {
        std::fprintf(stderr, "kio_preview: no preview of %s\n", qPrintable(failed.url().toLocalFile()));
    });
    QObject::connect(job, &KJob::result, &application, &QCoreApplication::quit);
    application.exec();
    return status;
}
