// Replays the fuzzers' seed corpus through QImageReader and the plug-in,
// so that the sanitizer build runs the plug-in over every seed: each probe
// seed as a file found by its bytes, as a file Qt is told is "ecg", and in
// a QBuffer; each decode seed laid out as a picture with its palettes in a
// folder of its own, as the decode fuzzer lays it out. Every reading must
// agree with the independent model's reading of the same file.
//   qt_corpus_replay CORPUS    reads CORPUS/probe and CORPUS/decode
// Exits 0 when all agree, 1 on a disagreement (each printed), 2 when the
// corpus cannot be read.
#include <cstdio>
#include <filesystem>
#include <string>

#include <QtCore/QBuffer>
#include <QtCore/QCoreApplication>
#include <QtGui/QImageReader>

#include "decode_input.h"
#include "eel_fixture.h"
#include "model_compare.h"

namespace {

int g_disagreements = 0;

void Expect(const std::string& seed, const char* how, const std::string& difference) {
    if (difference.empty()) return;
    std::fprintf(stderr, "qt_corpus_replay: %s (%s): %s\n", seed.c_str(), how, difference.c_str());
    ++g_disagreements;
}

QImage ReadFile(const std::string& path, const QByteArray& format) {
    QImageReader reader(QString::fromStdString(path), format);
    return reader.read();
}

void ReplayProbeSeed(const std::string& path) {
    Expect(path, "by its bytes", CompareWithTheModel(path, ReadFile(path, QByteArray()), true));
    Expect(path, "told it is ecg", CompareWithTheModel(path, ReadFile(path, "ecg"), true));
    const fixture::Bytes bytes = fixture::ReadFile(path);
    QBuffer buffer;
    buffer.setData(reinterpret_cast<const char*>(bytes.data()), int(bytes.size()));
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    Expect(path, "in a QBuffer", CompareWithTheModel(path, reader.read(), false));
}

void ReplayDecodeSeed(const std::string& path) {
    const fixture::Bytes seed = fixture::ReadFile(path);
    const decodeinput::Input input = decodeinput::Parse(seed.data(), seed.size());
    const fixture::TempFolder folder;
    const std::string picture = folder / "PIC.ECG";
    fixture::WriteFile(picture, input.picture);
    if (input.placement == decodeinput::Companion) fixture::WriteFile(folder / "PIC.EPL", input.palette);
    if (input.placement == decodeinput::DefaultOnly) fixture::WriteFile(folder / "default.epl", input.palette);
    if (input.placement == decodeinput::PictureAsCompanion) {
        fixture::WriteFile(folder / "PIC.EPL", input.picture);
        fixture::WriteFile(folder / "default.epl", input.palette);
    }
    Expect(path, "laid out", CompareWithTheModel(picture, ReadFile(picture, QByteArray()), true));
}

// Calls `replay` for each file of `folder`; false when there are none.
template <typename Replay>
bool ReplayFolder(const std::filesystem::path& folder, Replay replay) {
    std::error_code error;
    int seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (!entry.is_regular_file()) continue;
        replay(entry.path().string());
        ++seeds;
    }
    std::printf("%s: %d seeds\n", folder.string().c_str(), seeds);
    return !error && seeds > 0;
}

void Quietly(QtMsgType, const QMessageLogContext&, const QString&) {}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: qt_corpus_replay CORPUS\n");
        return 2;
    }
    QCoreApplication application(argc, argv);
    qInstallMessageHandler(Quietly);  // the plug-in's reasons, thousands of them
    if (!QImageReader::supportedImageFormats().contains("ecg")) {
        std::fprintf(stderr, "qt_corpus_replay: the ecg plug-in is not on QT_PLUGIN_PATH\n");
        return 2;
    }
    const std::filesystem::path corpus = argv[1];
    if (!ReplayFolder(corpus / "probe", ReplayProbeSeed) || !ReplayFolder(corpus / "decode", ReplayDecodeSeed)) {
        std::fprintf(stderr, "qt_corpus_replay: %s: no seeds in probe/ or decode/\n", argv[1]);
        return 2;
    }
    return g_disagreements == 0 ? 0 : 1;
}
