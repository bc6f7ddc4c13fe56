// The decode keeps no state between calls, so every host may decode on
// several threads at once: here each host's own entry into the decode (the
// converter's, the thumbnailer's, the page's decode from memory, the
// Explorer handler's stream reader over a fake stream, and the Qt reader
// where Qt is built) runs on several threads at once over the same
// pictures, each with a palette of its own, and must give what it gives
// alone. Under ThreadSanitizer (preset tsan) any state they share is a
// reported race. (The plug-in's own decode is not among them: its probe
// keeps module-wide records, and its hosts never call it twice at once.)
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "decode/ecg_decode.h"
#include "decode/memory_source.h"
#include "eel/palette_bytes.h"
#include "fake_stream.h"
#include "fixture_gtest.h"
#include "picture_decode.h"
#include "stream_source.h"
#include "thumbnail.h"
#ifdef ECG_WITH_QT
#include <QtCore/QFile>
#include <QtGui/QImage>

#include "ecg_handler.h"
#endif

namespace {

using fixture::Bytes;

struct Picture {
    std::string path;
    Bytes bytes;
    Bytes palette;
};

// Grown and copied into rather than insert()ed: GCC 12 at -O3 takes the
// insert's reallocation of a one-byte vector for a write out of bounds.
void Append(Bytes& to, const std::uint8_t* bytes, std::size_t size) {
    const std::size_t at = to.size();
    to.resize(at + size);
    std::copy(bytes, bytes + size, to.begin() + static_cast<std::ptrdiff_t>(at));
}

void AppendColours(Bytes& to, const ColourTable& colours) {
    Append(to, &colours.entries[0].blue, sizeof colours);
}

// What each entry makes of a picture, as bytes: its pixels and colours.
Bytes ThroughTheConverter(const Picture& picture) {
    const DecodedPicture decoded = DecodePicture(picture.path);
    Bytes result{static_cast<std::uint8_t>(decoded.status)};
    Append(result, decoded.image.pixels.data(), decoded.image.pixels.size());
    AppendColours(result, decoded.image.colours);
    return result;
}

Bytes ThroughTheThumbnailer(const Picture& picture) {
    const Thumbnail thumbnail = MakeThumbnail(picture.path.c_str(), 7);
    Bytes result{static_cast<std::uint8_t>(thumbnail.made)};
    Append(result, thumbnail.image.pixels.data(), thumbnail.image.pixels.size());
    return result;
}

Bytes DecodedRows(PictureSource& source, EcgPicture& picture) {
    Bytes result{static_cast<std::uint8_t>(picture.status)};
    Bytes rows(static_cast<std::size_t>(PixelCount(picture)));
    ReadEcgRows(source, picture, TopDownRows(rows.data(), picture.width));
    Append(result, rows.data(), rows.size());
    AppendColours(result, picture.colours);
    return result;
}

Bytes FromMemory(const Picture& picture) {
    MemorySource source(picture.bytes.data(), picture.bytes.size());
    EcgPicture decoded = ReadEcgPicture(source, nullptr, GreyRampTable());
    PaletteFromBytes(picture.palette.data(), picture.palette.size(), decoded.colours);
    return DecodedRows(source, decoded);
}

Bytes ThroughAComStream(const Picture& picture) {
    FakeStream stream(picture.bytes.data(), picture.bytes.size(), 5, UINT64_MAX);
    StreamSource source(&stream);
    EcgPicture decoded = ReadEcgPicture(source, nullptr, GreyRampTable());
    return DecodedRows(source, decoded);
}

#ifdef ECG_WITH_QT
Bytes ThroughQt(const Picture& picture) {
    QFile file(QString::fromStdString(picture.path));
    file.open(QIODevice::ReadOnly);
    EcgHandler handler;
    handler.setDevice(&file);
    QImage image;
    Bytes result{static_cast<std::uint8_t>(handler.read(&image))};
    for (int y = 0; y < image.height(); ++y) Append(result, image.constScanLine(y), static_cast<std::size_t>(image.width()));
    for (const QRgb colour : image.colorTable()) result.push_back(static_cast<std::uint8_t>(qRed(colour) ^ qBlue(colour)));
    return result;
}
#endif

using Entry = Bytes (*)(const Picture&);
const Entry kEntries[] = {
    ThroughTheConverter, ThroughTheThumbnailer, FromMemory, ThroughAComStream,
#ifdef ECG_WITH_QT
    ThroughQt,
#endif
};

std::vector<Bytes> EveryEntryOnEveryPicture(const std::vector<Picture>& pictures) {
    std::vector<Bytes> results;
    for (const Picture& picture : pictures)
        for (const Entry entry : kEntries) results.push_back(entry(picture));
    return results;
}

TEST(EveryHost, DecodesOnSeveralThreadsAtOnceAsAlone) {
    fixture::TempFolder folder;
    std::vector<Picture> pictures;
    for (int i = 0; i < 8; ++i) {
        Picture picture;
        const std::string stem = folder / ("P" + std::to_string(i));
        const auto width = static_cast<std::uint16_t>(9 + 5 * i);
        const auto height = static_cast<std::uint16_t>(6 + 2 * i);
        picture.path = stem + ".ECG";
        picture.bytes = fixture::Picture(width, height, i % 3 == 0 ? height / 2 : -1);
        // Palettes of different sizes, so one read with another's size shows.
        const auto entries = static_cast<std::uint16_t>(1 + i * 30);
        picture.palette = fixture::EelPalette(entries, 1, fixture::Words(entries, static_cast<std::uint32_t>(i)));
        fixture::WriteFile(picture.path, picture.bytes);
        fixture::WriteFile(stem + ".EPL", picture.palette);
        pictures.push_back(picture);
    }
    const std::vector<Bytes> alone = EveryEntryOnEveryPicture(pictures);
    for (const Bytes& result : alone) ASSERT_GT(result.size(), 1u) << "an entry made nothing";

    constexpr int kThreads = 6;
    std::vector<std::vector<Bytes>> together(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&together, &pictures, t] {
            for (int round = 0; round < 3; ++round) together[t] = EveryEntryOnEveryPicture(pictures);
        });
    }
    for (std::thread& thread : threads) thread.join();
    const std::size_t entries = std::size(kEntries);
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(together[t].size(), alone.size());
        for (std::size_t i = 0; i < alone.size(); ++i) {
            EXPECT_EQ(together[t][i], alone[i]) << "thread " << t << ", " << pictures[i / entries].path << ", entry "
                                                << i % entries;
        }
    }
}

}  // namespace
