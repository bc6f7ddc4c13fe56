// The Qt plug-in beside Qt's own PNG reader, in one run: each benchmark
// picture (written by ecg_bench --prepare) is read through QImageReader as
// ECG, by whichever plug-in QT_PLUGIN_PATH leads to, then saved as PNG
// beside it; once both read back as the same image, each is read again and
// again and the medians are compared.
//   ecg_bench_qt FOLDER [SIZE ...]     sizes 512, 1024, 4096 (all by default)
// Prints one line per size: size, ecg_ms, png_ms, ratio (ecg / png). Exits
// 0; 1 on a usage error; 2 when the plug-in is not found, a picture cannot
// be read or written, or the two readings differ.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <QtCore/QCoreApplication>
#include <QtGui/QImage>
#include <QtGui/QImageReader>
#include <QtGui/QImageWriter>

#include "bench_common.h"

namespace {

// One reading as a viewer does it: a fresh reader, the format found by
// the file (asked first: afterwards Qt's own handlers no longer say), the
// image read.
bool ReadOnce(const QString& path, const QByteArray& format, QImage& image) {
    QImageReader reader(path);
    const bool found = reader.format() == format;
    image = reader.read();
    return found && !image.isNull();
}

bool Fail(const std::string& path, const char* what) {
    std::fprintf(stderr, "ecg_bench_qt: %s: %s\n", path.c_str(), what);
    return false;
}

bool Compare(const std::string& folder, unsigned size) {
    const std::string ecg = bench::PicturePath(folder, size);
    const std::string png = ecg.substr(0, ecg.size() - 4) + ".png";
    const QString ecgName = QString::fromStdString(ecg);
    const QString pngName = QString::fromStdString(png);
    QImage picture;
    if (!ReadOnce(ecgName, "ecg", picture)) return Fail(ecg, "not read as ECG (is QT_PLUGIN_PATH set?)");
    QImageWriter writer(pngName, "png");
    if (!writer.write(picture)) return Fail(png, "cannot be written");
    QImage again;
    if (!ReadOnce(pngName, "png", again) || again != picture) return Fail(png, "does not read back as the ECG picture");

    QImage image;
    double ecgSeconds = 0;
    double pngSeconds = 0;
    if (!bench::MedianSeconds([&] { return ReadOnce(ecgName, "ecg", image); }, ecgSeconds) ||
        !bench::MedianSeconds([&] { return ReadOnce(pngName, "png", image); }, pngSeconds))
        return Fail(ecg, "a reading failed while timed");
    std::printf("size=%u ecg_ms=%.3f png_ms=%.3f ratio=%.3f\n", size, ecgSeconds * 1e3, pngSeconds * 1e3,
                ecgSeconds / pngSeconds);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<unsigned> sizes;
    for (int i = 2; i < argc; ++i) {
        const unsigned long size = std::strtoul(argv[i], nullptr, 10);
        if (std::find(std::begin(bench::kSizes), std::end(bench::kSizes), size) == std::end(bench::kSizes)) {
            argc = 0;
            break;
        }
        sizes.push_back(static_cast<unsigned>(size));
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: ecg_bench_qt FOLDER [512|1024|4096 ...]\n");
        return 1;
    }
    if (sizes.empty()) sizes.assign(std::begin(bench::kSizes), std::end(bench::kSizes));
    QCoreApplication application(argc, argv);
    for (unsigned size : sizes) {
        if (!Compare(argv[1], size)) return 2;
    }
    return 0;
}
