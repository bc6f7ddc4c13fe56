// The Qt plug-in as Qt programs meet it: loaded by QImageReader from
// QT_PLUGIN_PATH (set by ctest to the build's plugins/ folder), and every
// picture it reads compared pixel for pixel and colour for colour with the
// independent model's reading of the same file (model_compare.h).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <QtCore/QBuffer>
#include <QtCore/QCoreApplication>
#include <QtCore/QProcess>
#include <QtCore/QStringList>
#include <QtGui/QImageReader>

#include "eel_fixture.h"
#include "model_compare.h"

namespace {

using fixture::Bytes;

// The warnings printed while a test runs (the plug-in says why with them).
class Warnings {
public:
    static void Collect(QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type != QtWarningMsg) return;
        texts_.append(text);
    }
    static void Clear() { texts_.clear(); }
    // Whether one warning holds both pieces.
    static bool Any(const std::string& first, const std::string& second) {
        for (const QString& text : texts_)
            if (text.contains(QString::fromStdString(first)) && text.contains(QString::fromStdString(second)))
                return true;
        return false;
    }

private:
    static inline QStringList texts_;
};

// What a Qt program learns from QImageReader about one file or device,
// asked in the order viewers ask: format, size, pixel format, then read.
struct QtReading {
    QByteArray format;
    bool canRead = false;
    QSize size;
    QImage::Format pixelFormat = QImage::Format_Invalid;
    QImage image;
    QString error;
};

QtReading Read(QImageReader& reader) {
    QtReading reading;
    reading.format = reader.format();
    reading.canRead = reader.canRead();
    reading.size = reader.size();
    reading.pixelFormat = reader.imageFormat();
    reading.image = reader.read();
    if (reading.image.isNull()) reading.error = reader.errorString();
    return reading;
}

QtReading ReadFile(const std::string& path, const QByteArray& format = QByteArray()) {
    QImageReader reader(QString::fromStdString(path), format);
    return Read(reader);
}

QtReading ReadDevice(QIODevice& device) {
    QImageReader reader(&device);
    return Read(reader);
}

// A device that holds the bytes but, like a pipe or socket, cannot seek.
class SequentialBuffer : public QBuffer {
public:
    bool isSequential() const override { return true; }
};

// Checks a picture read through Qt against the model's reading of `path`:
// the palette's colours where the model finds one, else the grey ramp.
void ExpectAsTheModel(const std::string& path, const QtReading& got) {
    const model::PictureFile picture = model::ReadPictureFile(path);
    ASSERT_TRUE(picture.IsPicture()) << path;
    EXPECT_EQ(got.format, "ecg") << path;
    EXPECT_TRUE(got.canRead) << path;
    EXPECT_EQ(got.size, QSize(picture.tail.width, picture.tail.height)) << path;
    EXPECT_EQ(got.pixelFormat, QImage::Format_Indexed8) << path;
    const bool grey = picture.palette.which == model::PaletteFile::None;
    EXPECT_EQ(FirstDifference(got.image, picture, grey ? GreyRampColours() : ModelColours(picture)), "") << path;
    EXPECT_EQ(Warnings::Any(path, "shown in grey"), grey) << path;
}

std::string RunTool(const std::string& program, const QStringList& arguments) {
    QProcess process;
    process.start(QString::fromStdString(program), arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return "";
    return process.readAllStandardOutput().toStdString();
}

class QtPlugin : public ::testing::Test {
protected:
    void SetUp() override { Warnings::Clear(); }
    std::string Put(const std::string& name, const Bytes& bytes) {
        const std::string path = folder / name;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        fixture::WriteFile(path, bytes);
        return path;
    }
    fixture::TempFolder folder;
};

TEST_F(QtPlugin, IsFoundThroughThePluginPath) {
    EXPECT_TRUE(QImageReader::supportedImageFormats().contains("ecg"))
        << "QT_PLUGIN_PATH=" << qgetenv("QT_PLUGIN_PATH").toStdString();
    EXPECT_TRUE(QImageReader::supportedMimeTypes().contains("image/x-ecg"));
}

// The tool tests' pictures (odd width, short, four colours, no palette,
// a name outside ASCII) and the ones no tool turns into a picture.
TEST_F(QtPlugin, ReadsTheToolFixturesAsTheModelReadsThem) {
    const std::string manifest = RunTool(ECG_TOOLS_FIXTURES, {QString::fromStdString(folder.path())});
    const QStringList lines = QString::fromStdString(manifest).split('\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty()) << "tools_fixtures wrote no pictures";
    for (const QString& line : lines) {
        const std::string path = folder / line.section('\t', 0, 0).toStdString();
        ExpectAsTheModel(path, ReadFile(path));
    }

    // A short 65535 x 1 picture: 16 bytes and the tail are pixels.
    ExpectAsTheModel(folder / "bad/WIDE.ECG", ReadFile(folder / "bad/WIDE.ECG"));
    struct Refused {
        const char* name;
        bool claimed;
        const char* reason;
    };
    const Refused refused[] = {
        {"bad/TEXT.ECG", false, ""},
        {"bad/EMPTY.ECG", true, "has no pixels"},
        {"bad/HUGE.ECG", true, "too large"},
    };
    for (const Refused& file : refused) {
        const std::string path = folder / file.name;
        const QtReading got = ReadFile(path);
        EXPECT_EQ(got.format == "ecg", file.claimed) << file.name;
        EXPECT_TRUE(got.image.isNull()) << file.name;
        EXPECT_FALSE(got.error.isEmpty()) << file.name;
        if (file.claimed) {
            EXPECT_TRUE(Warnings::Any(path, file.reason)) << file.name;
        }
    }
}

// ecgsample's test card at both ends of the dimensions' range.
TEST_F(QtPlugin, ReadsTheTestCardAtAnySize) {
    const char* sizes[] = {"256x256", "37x23", "1x1", "1x2000", "65535x1", "3x65535"};
    for (const char* size : sizes) {
        const std::string name = std::string("CARD") + size;
        ASSERT_NE(RunTool(ECG_SAMPLE, {"--size", size, "--name", QString::fromStdString(name),
                                       QString::fromStdString(folder.path())}), "") << size;
        const std::string path = folder / (name + ".ECG");
        ExpectAsTheModel(path, ReadFile(path));
    }
}

// The tail decides, whatever the name; the suffix alone does not.
TEST_F(QtPlugin, DetectsPicturesByTheirTailAndNothingElse) {
    const std::string bin = Put("X.bin", fixture::Picture(5, 3));
    Put("X.EPL", fixture::EelPalette(16, 16, fixture::Words(256)));
    EXPECT_EQ(QImageReader::imageFormat(QString::fromStdString(bin)), "ecg");
    ExpectAsTheModel(bin, ReadFile(bin));

    const Bytes tail = fixture::TailBytes({3, 2});
    const Bytes whole = fixture::Picture(5, 3);
    struct NotOurs {
        const char* name;
        Bytes bytes;
    };
    const NotOurs others[] = {
        {"junk.bin", Bytes(64, 'a')},
        {"JUNK.ECG", Bytes(64, 'a')},
        {"P.EPL", fixture::EelPalette(16, 16, fixture::Words(256))},
        {"P.ecg", fixture::EelPalette(16, 16, fixture::Words(256))},
        {"RAW.ECG", fixture::ColourWords(fixture::Words(256))},
        {"EMPTY.ECG", {}},
        {"SHORT.ECG", Bytes(tail.begin() + 1, tail.end())},  // 31 bytes of a tail
        {"CUT.ECG", Bytes(whole.begin(), whole.begin() + 40)},  // the end cut off
    };
    for (const NotOurs& file : others) {
        const std::string path = Put(file.name, file.bytes);
        EXPECT_NE(QImageReader::imageFormat(QString::fromStdString(path)), "ecg") << file.name;
        const QtReading named = ReadFile(path, "ecg");  // even when told the format
        EXPECT_FALSE(named.canRead) << file.name;
        EXPECT_TRUE(named.image.isNull()) << file.name;
    }

    // A picture of another format under the suffix goes to its own plug-in.
    const std::string png = folder / "PNG.ecg";
    QImage other(3, 2, QImage::Format_RGB32);
    other.fill(Qt::red);
    ASSERT_TRUE(other.save(QString::fromStdString(png), "png"));
    EXPECT_EQ(QImageReader::imageFormat(QString::fromStdString(png)), "png");
    EXPECT_EQ(QImage(QString::fromStdString(png)).pixel(2, 1), qRgb(255, 0, 0));

    SequentialBuffer pipe;
    pipe.setData(reinterpret_cast<const char*>(whole.data()), int(whole.size()));
    pipe.open(QIODevice::ReadOnly);
    const QtReading got = ReadDevice(pipe);
    EXPECT_NE(got.format, "ecg");
    EXPECT_TRUE(got.image.isNull());
}

// Palettes found by the file's name under the Linux rules; each row names
// the palette that must colour the picture, so the model is held to it too.
TEST_F(QtPlugin, FindsThePaletteByTheFilesName) {
    const std::string lower = Put("lower/CAT.ecg", fixture::Picture(6, 4));
    Put("lower/cat.epl", fixture::EelPalette(16, 16, fixture::Words(256, 9)));
    const std::string raw = Put("raw/PIC.ECG", fixture::Picture(3, 3));
    Put("raw/PIC.EPL", fixture::ColourWords(fixture::Words(256, 40)));
    const std::string target = Put("real/PIC.ECG", fixture::Picture(4, 2));
    Put("real/PIC.EPL", fixture::EelPalette(256, 1, fixture::Words(256, 77)));
    // Links to that picture: one with no palette of its own, one with its
    // own companion, one with its own default.epl; the link's own come first.
    const std::string links[] = {"view/LINK.ECG", "own/LINK.ECG", "mine/LINK.ECG"};
    for (const std::string& link : links) {
        std::filesystem::create_directories(std::filesystem::path(folder / link).parent_path());
        std::filesystem::create_symlink(target, folder / link);
    }
    Put("own/link.epl", fixture::EelPalette(16, 16, fixture::Words(256, 123)));
    Put("mine/DEFAULT.EPL", fixture::EelPalette(16, 16, fixture::Words(256, 200)));

    struct Found {
        std::string picture;
        const char* palette;  // the file that colours it
    };
    const Found rows[] = {
        {lower, "lower/cat.epl"},
        {raw, "raw/PIC.EPL"},
        {folder / links[0], "real/PIC.EPL"},
        {folder / links[1], "own/link.epl"},
        {folder / links[2], "mine/DEFAULT.EPL"},
    };
    for (const Found& row : rows) {
        ASSERT_EQ(model::ReadPictureFile(row.picture).palette.file, folder / row.palette) << row.picture;
        ExpectAsTheModel(row.picture, ReadFile(row.picture));
    }
}

// A device without a file name is read from its start, wherever it was
// left and however it was opened, and shown in grey (its bytes hold a CR
// and an LF, which text mode would drop or turn).
TEST_F(QtPlugin, ReadsADeviceWithoutANameFromItsStartInGrey) {
    const Bytes picture = fixture::Picture(40, 8);
    const std::string path = Put("BUF.ECG", picture);
    Put("BUF.EPL", fixture::EelPalette(16, 16, fixture::Words(256)));
    struct Device {
        const char* what;
        qint64 leftAt;
        QIODevice::OpenMode mode;
    };
    const Device devices[] = {
        {"at its start", 0, QIODevice::ReadOnly},
        {"left further on", 5, QIODevice::ReadOnly},
        {"left at its end", qint64(picture.size()), QIODevice::ReadOnly},
        {"opened as text", 0, QIODevice::ReadOnly | QIODevice::Text},
    };
    for (const Device& device : devices) {
        Warnings::Clear();
        QBuffer buffer;
        buffer.setData(reinterpret_cast<const char*>(picture.data()), int(picture.size()));
        buffer.open(device.mode);
        buffer.seek(device.leftAt);
        const QtReading got = ReadDevice(buffer);
        EXPECT_EQ(got.format, "ecg") << device.what;
        EXPECT_EQ(FirstDifference(got.image, model::ReadPictureFile(path), GreyRampColours()), "") << device.what;
        EXPECT_TRUE(Warnings::Any("QBuffer", "shown in grey")) << device.what;
        // The caller's device comes back in the mode it was handed over in.
        EXPECT_EQ(buffer.isTextModeEnabled(), (device.mode & QIODevice::Text) != 0) << device.what;
    }
}

// Asking for the format and the size only peeks: the device stays put.
TEST_F(QtPlugin, AnswersBeforeReadingWithoutMovingTheDevice) {
    const Bytes picture = fixture::Picture(9, 4);
    QBuffer buffer;
    buffer.setData(reinterpret_cast<const char*>(picture.data()), int(picture.size()));
    buffer.open(QIODevice::ReadOnly);
    buffer.seek(5);
    QImageReader reader(&buffer);
    EXPECT_TRUE(reader.canRead());
    EXPECT_EQ(buffer.pos(), 5);
    EXPECT_EQ(reader.size(), QSize(9, 4));
    EXPECT_EQ(reader.imageFormat(), QImage::Format_Indexed8);
    EXPECT_EQ(buffer.pos(), 5);
}

// The reader's limit, set by the program or by the user's
// QT_IMAGEIO_MAXALLOC (Qt 6 reads it for its default; the plug-in reads it
// under Qt 5), for the span of one test.
class ReaderLimit {
public:
    explicit ReaderLimit(int megabytes) : before_(qgetenv("QT_IMAGEIO_MAXALLOC")) {
#if QT_VERSION_MAJOR >= 6
        previous_ = QImageReader::allocationLimit();
        QImageReader::setAllocationLimit(megabytes);
#endif
        if (megabytes < 0) qunsetenv("QT_IMAGEIO_MAXALLOC");
        else qputenv("QT_IMAGEIO_MAXALLOC", QByteArray::number(megabytes));
    }
    ~ReaderLimit() {
#if QT_VERSION_MAJOR >= 6
        QImageReader::setAllocationLimit(previous_);
#endif
        if (before_.isNull()) qunsetenv("QT_IMAGEIO_MAXALLOC");
        else qputenv("QT_IMAGEIO_MAXALLOC", before_);
    }
    ReaderLimit(const ReaderLimit&) = delete;
    ReaderLimit& operator=(const ReaderLimit&) = delete;

private:
    QByteArray before_;
    int previous_ = 0;
};

// With a 128 MB limit (Qt 6's default), counted at 4 bytes a pixel:
// exactly that loads, one row or column more does not; 65535 x 65535 never
// does. The size is still answered before reading.
TEST_F(QtPlugin, RefusesPicturesBeyondTheReadersLimit) {
    const ReaderLimit limit(128);
    for (const fixture::Tail& tail : {fixture::Tail{8192, 4096}, fixture::Tail{1, 65535}, fixture::Tail{65535, 512}}) {
        const std::string edge = Put("EDGE.ECG", fixture::TailBytes(tail));
        ExpectAsTheModel(edge, ReadFile(edge));
    }

    struct Large {
        const char* name;
        std::uint16_t width, height;
    };
    const Large large[] = {{"ROW.ECG", 8192, 4097}, {"COLUMN.ECG", 8193, 4096}, {"WIDE.ECG", 65535, 513},
                           {"HUGE.ECG", 65535, 65535}};
    for (const Large& file : large) {
        const std::string path = Put(file.name, fixture::TailBytes({file.width, file.height}));
        const QtReading got = ReadFile(path);
        EXPECT_EQ(got.size, QSize(file.width, file.height)) << file.name;
        EXPECT_TRUE(got.image.isNull()) << file.name;
        EXPECT_FALSE(got.error.isEmpty()) << file.name;
        EXPECT_TRUE(Warnings::Any(path, "too large")) << file.name;
    }
}

// A limit the user raises is the plug-in's too, and 0 means none; under
// Qt 5, which has no reader limit, a picture without one gets what a QImage
// can hold.
TEST_F(QtPlugin, ReadsWhatTheLimitTheUserSetAllows) {
    const std::string large = Put("LARGE.ECG", fixture::TailBytes({6000, 6000}));
    const std::string row = Put("ROW.ECG", fixture::TailBytes({8192, 4097}));
    {
        const ReaderLimit raised(200);
        ExpectAsTheModel(large, ReadFile(large));
        ExpectAsTheModel(row, ReadFile(row));
    }
    {
        const ReaderLimit lowered(100);
        EXPECT_TRUE(ReadFile(row).image.isNull());
        EXPECT_TRUE(ReadFile(large).image.isNull());
    }
    {
        // 0 is no limit, to Qt 6 and to the plug-in under Qt 5 alike.
        const ReaderLimit zero(0);
        ExpectAsTheModel(large, ReadFile(large));
        ExpectAsTheModel(row, ReadFile(row));
    }
#if QT_VERSION_MAJOR < 6
    const ReaderLimit none(-1);
    ExpectAsTheModel(large, ReadFile(large));
    // More than a viewer's 32-bit copy could count in bytes.
    EXPECT_TRUE(ReadFile(Put("HUGE.ECG", fixture::TailBytes({65535, 65535}))).image.isNull());
#endif
}

// The file is rewritten in place after Qt probed it and before it reads:
// the read goes by the file as it is then.
TEST_F(QtPlugin, ReadsTheFileAsItIsWhenChangedAfterTheProbe) {
    struct Change {
        const char* what;
        Bytes now;
        bool reads;
    };
    const Change changes[] = {
        {"fewer rows", fixture::Picture(5, 3, 1), true},
        {"another size", fixture::Picture(9, 7), true},
        {"junk", Bytes(100, 'x'), false},
        {"a palette", fixture::EelPalette(16, 16, fixture::Words(256)), false},
        {"shorter than a tail", Bytes(10, 0), false},
        {"empty", {}, false},
    };
    for (const Change& change : changes) {
        const std::string path = Put("CHANGE.ECG", fixture::Picture(5, 3));
        QImageReader reader(QString::fromStdString(path));
        ASSERT_TRUE(reader.canRead()) << change.what;
        ASSERT_EQ(reader.size(), QSize(5, 3)) << change.what;
        fixture::WriteFile(path, change.now);
        QtReading got;
        got.image = reader.read();
        if (change.reads) {
            EXPECT_EQ(FirstDifference(got.image, model::ReadPictureFile(path), GreyRampColours()), "") << change.what;
        } else {
            EXPECT_TRUE(got.image.isNull()) << change.what;
            EXPECT_FALSE(reader.errorString().isEmpty()) << change.what;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication application(argc, argv);
    qInstallMessageHandler(Warnings::Collect);
    return RUN_ALL_TESTS();
}
