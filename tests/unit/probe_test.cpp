#include "plugin/probe_records.h"

#include <gtest/gtest.h>

#include <cstring>

#include "fixture_gtest.h"

namespace {

using fixture::Bytes;

struct ProbeCase {
    const char* what;
    Bytes file;
    ProbeResult expected;
};

// The last `count` bytes of a picture's tail alone.
Bytes TailEnd(std::size_t count) {
    const Bytes tail = fixture::TailBytes({1, 1});
    return Bytes(tail.end() - static_cast<long>(count), tail.end());
}

// The filler stands in for pixels or colours; its length need not agree with the size in the tail.
Bytes WithTail(std::size_t dataBytes, const fixture::Tail& tail) {
    return fixture::Concat(Bytes(dataBytes, 0xAA), fixture::TailBytes(tail));
}

TEST(ProbeEelFile, ClassifiesByTail) {
    // Signature and type match in any letter case, but all four characters count: "EEL" with a NUL
    // in place of the space is refused. That string is built with an explicit length, since
    // otherwise it would end at the NUL.
    const ProbeCase cases[] = {
        {"picture", WithTail(6, {3, 2, "EEL ", ".ECG"}), ProbeImage},
        {"palette", WithTail(4, {2, 1, "EEL ", ".EPL"}), ProbePalette},
        {"lower-case signature and type", WithTail(6, {3, 2, "eel ", ".ecg"}), ProbeImage},
        {"mixed-case palette", WithTail(0, {0, 0, "EeL ", ".ePl"}), ProbePalette},
        {"EEL then NUL", WithTail(6, {3, 2, std::string("EEL\0", 4), ".ECG"}), ProbeOther},
        {"another EEL type", WithTail(6, {3, 2, "EEL ", ".ECX"}), ProbeOther},
        {"no signature", WithTail(6, {3, 2, "BMP ", ".ECG"}), ProbeOther},
        {"bare tail", WithTail(0, {0, 0, "EEL ", ".ECG"}), ProbeImage},
        {"empty file", Bytes{}, ProbeOther},
        {"trailer only (16 bytes)", TailEnd(16), ProbeOther},
        {"tail less its first byte", TailEnd(31), ProbeOther},
    };
    fixture::TempFolder folder;
    for (const ProbeCase& c : cases) {
        // The same neutral name serves every row, so only the contents can decide the class.
        const std::string path = folder / "case.bin";
        fixture::WriteFile(path, c.file);
        EXPECT_EQ(ProbeEelFile(path.c_str()), c.expected) << c.what;
    }
}

TEST(ProbeEelFile, ReadsBigEndianDimensionsIntoTheMatchingRecord) {
    fixture::TempFolder folder;
    const std::string picture = folder / "a.ecg";
    const std::string palette = folder / "a.epl";
    fixture::WriteFile(picture, WithTail(0, {512, 480, "EEL ", ".ECG"}));
    fixture::WriteFile(palette, WithTail(0, {16, 258, "EEL ", ".EPL"}));

    ASSERT_EQ(ProbeEelFile(picture.c_str()), ProbeImage);
    // 512 is stored as the bytes 02 00; read in the wrong order it would come out as 2.
    EXPECT_EQ(ProbedImageHeader().width, 512);
    EXPECT_EQ(ProbedImageHeader().height, 480);

    // A palette probe fills its own record and leaves the picture's alone.
    ASSERT_EQ(ProbeEelFile(palette.c_str()), ProbePalette);
    EXPECT_EQ(ProbedPaletteHeader().width, 16);
    EXPECT_EQ(ProbedPaletteHeader().height, 258);
    EXPECT_EQ(ProbedImageHeader().width, 512);
    EXPECT_EQ(ProbedImageHeader().height, 480);
    EXPECT_EQ(std::string(ProbedTrailer().fileType, 4), ".EPL");
}

TEST(ProbeEelFile, LeavesRecordsUnchangedForMissingAndShortFiles) {
    fixture::TempFolder folder;
    const std::string picture = folder / "a.ecg";
    fixture::WriteFile(picture, WithTail(0, {7, 9, "EEL ", ".ECG"}));
    ASSERT_EQ(ProbeEelFile(picture.c_str()), ProbeImage);
    // A copy, since the later probes work on the record itself and a reference would compare it
    // with itself.
    const EelTrailer trailerBefore = ProbedTrailer();

    const std::string missing = folder / "missing.ecg";
    EXPECT_EQ(ProbeEelFile(missing.c_str()), ProbeUnreadable);

    // 16..31 bytes: a trailer that says picture, but no header to take a
    // size from. Nothing of an earlier probe may be presented as its size.
    const std::string shortFile = folder / "short.ecg";
    fixture::Bytes tail = fixture::TailBytes({1000, 1000, "EEL ", ".ECG"});
    // Dropping 8 of the 32 bytes leaves 24: the 16-byte trailer is whole, but the header before it
    // is not.
    fixture::WriteFile(shortFile, Bytes(tail.begin() + 8, tail.end()));
    EXPECT_EQ(ProbeEelFile(shortFile.c_str()), ProbeOther);

    EXPECT_EQ(ProbedImageHeader().width, 7);
    EXPECT_EQ(ProbedImageHeader().height, 9);
    EXPECT_EQ(0, std::memcmp(&ProbedTrailer(), &trailerBefore, sizeof trailerBefore));
}

}  // namespace
