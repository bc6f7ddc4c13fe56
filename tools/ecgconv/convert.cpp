#include "convert.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "bmp_output.h"
#include "console.h"
#include "eel/palette.h"
#include "eel/probe.h"
#include "input_bytes.h"
#include "output_file.h"
#include "path_text.h"
#include "picture_decode.h"
#include "picture_words.h"
#include "pixel_shape.h"
#include "png_output.h"
#include "thumbnail/thumbnail.h"

namespace {

// The most pixels one output may have: as much as one decoded block; and
// the longest side PNG readers accept by default.
constexpr std::uint64_t kMaxOutputPixels = kMaxPicturePixels;
constexpr std::uint64_t kMaxOutputSide = 1000000;

// A palette given for the call takes precedence, so the picture's own palette matters only when
// there is none.
bool NoPaletteUsed(const DecodedPicture& decoded, const ConversionRun& run) {
    return run.givenPalette == nullptr && decoded.picture.palette.origin == PaletteOrigin::None;
}

std::string PaletteText(const DecodedPicture& decoded, const ConversionRun& run) {
    if (run.givenPalette != nullptr) return "palette " + run.options.palettePath + " (given)";
    return PaletteWords(decoded.picture.palette, run.options.greyIfNoPalette);
}

void PrintInfo(const Input& input, const DecodedPicture& decoded, const ConversionRun& run) {
    const EcgPicture& picture = decoded.picture;
    std::string line = input.path + ": " + Dimensions(picture.width, picture.height) + ", " + PaletteText(decoded, run);
    const Shortfall shortfall = ShortfallOfSize(picture, input.size);
    if (shortfall.missing > 0) line += ", data " + std::to_string(shortfall.missing) + " bytes short";
    // Described whatever its size; said when a conversion would refuse it.
    if (picture.width == 0 || picture.height == 0) line += "; no pixels: cannot be converted";
    else if (PixelCount(picture) > kMaxPicturePixels) {
        line += "; too large to convert (more than " + std::to_string(kMaxPicturePixels) + " pixels)";
    }
    run.messages.Info(line);
}

// The picture's colours and shape as they are to be written, or false
// (reported) when it cannot be written.
bool PrepareImage(const Input& input, const DecodedPicture& decoded, ConversionRun& run, IndexedImage& image) {
    // The given palette replaces the decoded colours; the grey ramp steps in only when no palette
    // was used and the option asks for it.
    if (run.givenPalette != nullptr) image.colours = *run.givenPalette;
    else if (NoPaletteUsed(decoded, run) && run.options.greyIfNoPalette) image.colours = GreyRampTable();
    if (image.width == 0 || image.height == 0) {
        run.messages.Error(input.path, Dimensions(image.width, image.height) + " picture has no pixels to write");
        return false;
    }
    const Options& options = run.options;
    const OutputSize stretched = options.correctAspect ? CorrectedSize(image.width, image.height, options.aspect)
                                                       : OutputSize{image.width, image.height};
    // Aspect first, then scale, the same order in which the pixels are changed below. The size is
    // worked out beforehand, so an oversized picture is refused before its enlarged image is
    // built.
    const OutputSize size = ScaledSize(stretched.width, stretched.height, options.scale);
    // The sides are tested before the product: when that is reached neither side exceeds 1000000,
    // so it is at most 10^12.
    if (size.width > kMaxOutputSide || size.height > kMaxOutputSide || size.width * size.height > kMaxOutputPixels) {
        const bool scaled = options.scale.across != 1 || options.scale.down != 1;
        const char* after = !options.correctAspect ? "scaling"
                            : scaled               ? "pixel-aspect correction and scaling"
                                                   : "pixel-aspect correction";
        run.messages.Error(input.path, Dimensions(size.width, size.height) + " is too large after " + after);
        return false;
    }
    if (options.correctAspect) image = CorrectAspect(image, options.aspect);
    if (options.scale.across != 1 || options.scale.down != 1) image = ScalePixels(image, options.scale);
    return true;
}

// Serves both a file found at the claim and one that turned up before the commit. Neither counts
// as a failure: with noClobber it is kept without a word, otherwise skipped with a warning.
void SkipExisting(const std::string& output, ConversionRun& run) {
    if (run.options.noClobber) {
        ++run.tally.kept;
        return;
    }
    run.messages.Warning(output, "exists; left as it is (--force replaces it)");
    ++run.tally.skipped;
}

// What one conversion writes: the picture, or with --thumbnail its thumbnail.
struct Output {
    const IndexedImage& image;
    const RgbImage* thumbnail;
};

bool Encode(const Output& output, std::FILE* stream, const ConversionRun& run, std::string& error) {
    if (output.thumbnail != nullptr) return WriteRgbPng(*output.thumbnail, stream, error);
    return run.options.format == OutputFormat::Png ? WritePng(output.image, stream, error)
                                                   : WriteBmp(output.image, stream, error);
}

// Every host's thumbnail of the picture as it is to be coloured; false
// (reported) when there is no memory for its sums.
bool MakeThumbnail(const Input& input, const IndexedImage& image, ConversionRun& run, RgbImage& thumbnail) {
    const ThumbnailLayout layout = thumbnail.Allocate(FitThumbnail(image.width, image.height, run.options.thumbnail));
    if (AverageIndices(image.pixels.data(), image.width, image.height, image.colours, layout) == ThumbnailStatus::Made) {
        return true;
    }
    run.messages.Error(input.path, "cannot make its thumbnail: " + SystemReason(ENOMEM));
    return false;
}

// The folder `output` goes in, made if missing; false when it cannot be,
// said once for each folder that stands in the way. Made once per folder
// in a row: under Wine each look at a folder costs about as much as
// writing a small picture.
bool OutputFolderReady(const std::string& output, ConversionRun& run) {
    const std::string folder = FolderOfPath(output);
    // A bare name has no folder to make. Only the last folder made is remembered, so outputs that
    // alternate between two folders go through MakeFolders each time.
    if (folder.empty() || folder == run.folderMade) return true;
    std::string failedAt;
    const int error = MakeFolders(folder, &failedAt);
    if (error == 0) {
        run.folderMade = folder;
        return true;
    }
    // insert reports whether the folder is new to the set; a repeat stays silent, yet its output
    // fails all the same.
    if (run.unusableFolders.insert(failedAt).second) {
        run.messages.Error(failedAt, "cannot use as output folder: " + SystemReason(error));
    }
    return false;
}

// Done, TargetExists (appeared meanwhile), or Failed (reported). Once
// done, the output is recorded as written from `from`.
CommitResult Write(const Output& image, const std::string& output, const std::string& from, bool replace,
                   ConversionRun& run) {
    if (!OutputFolderReady(output, run)) return CommitResult::Failed;
    OutputFile file(output);
    std::FILE* stream = file.Open();
    if (stream == nullptr) {
        run.messages.Error(output, "cannot write: " + SystemReason(errno));
        return CommitResult::Failed;
    }
    std::string error;
    if (!Encode(image, stream, run, error)) {
        run.messages.Error(output, "cannot write: " + error);
        return CommitResult::Failed;
    }
    const CommitResult result = file.Commit(replace);
    FileIdentity written;
    if (result == CommitResult::Done && file.Written(written)) run.guard.RecordWritten(written, from);
    else if (result == CommitResult::Done) run.guard.RecordWritten(output, from);
    if (result != CommitResult::Failed) return result;
    run.messages.Error(output, "cannot write: " + SystemReason(errno));
    return CommitResult::Failed;
}

bool WriteToStandardOutput(const Output& image, ConversionRun& run) {
    std::FILE* stream = BinaryOutput();
    std::string error;
    errno = 0;
    bool written = Encode(image, stream, run, error);
    // The stream's error flag too: a write refused part-way (a file-size
    // limit) may leave the buffer empty, so the flush itself succeeds.
    if (written && (std::fflush(stream) != 0 || std::ferror(stream) != 0)) written = false;
    // The system's reason (a full disk) rather than the encoder's "write error".
    if (!written && errno != 0) error = SystemReason(errno);
    if (!written && error.empty()) error = SystemReason(EIO);
    if (!written) {
        run.messages.Error("standard output", "cannot write: " + error);
        run.messages.StandardOutputFailureSaid();
    }
    return written;
}

// A palette candidate that is there but could not be read is named: the
// picture took its colours from elsewhere, or from none.
void WarnOfUnreadablePalette(const Input& input, const DecodedPicture& decoded, ConversionRun& run,
                             const GivenEntry* given) {
    const PaletteFound& palette = decoded.picture.palette;
    if (run.givenPalette != nullptr || palette.passedOverError == 0) return;
    // A folder, a FIFO, nothing; inside a container, an entry that could not be read.
    if (input.container == nullptr && ExamineFile(palette.passedOver).kind != FileKind::Regular) return;
    // Inside a container, its own words for the entry: the same in every build.
    const std::string why = given != nullptr ? given->palette.passedOverWhy : std::string();
    run.messages.Warning(palette.passedOver, UnreadablePaletteWords(palette, input.path, why));
}

// A palette that gives fewer than 256 colours leaves the rest black; said
// once for each palette file in a call.
void WarnOfShortPalette(const DecodedPicture& decoded, ConversionRun& run) {
    const PaletteFound& palette = decoded.picture.palette;
    if (run.givenPalette != nullptr || palette.origin == PaletteOrigin::None || palette.colours >= 256) return;
    if (run.shortPalettes.insert(palette.name).second) {
        run.messages.Warning(palette.name, ShortPaletteWords(palette.colours));
    }
}

void WarnOfDecode(const Input& input, const DecodedPicture& decoded, ConversionRun& run, const GivenEntry* given) {
    WarnOfUnreadablePalette(input, decoded, run, given);
    WarnOfShortPalette(decoded, run);
    if (NoPaletteUsed(decoded, run)) run.messages.Warning(input.path, PaletteText(decoded, run));
    const Shortfall shortfall = ShortfallOf(decoded.picture, input.size);
    if (shortfall.missing > 0) {
        run.messages.Warning(input.path, ShortfallWords(shortfall, decoded.picture.width, decoded.picture.height));
    }
}

// Refused (said) when `output` is an input of the call, the palette that
// colours one, or was written already.
Claim ClaimFile(const Input& input, const DecodedPicture& decoded, ConversionRun& run) {
    // The palette is known only once the picture is decoded; only a name
    // given with --output can be a palette's, so protecting it now is in time.
    const PaletteFound& palette = decoded.picture.palette;
    // A palette inside a container is no file to protect.
    if (run.givenPalette == nullptr && palette.origin != PaletteOrigin::None && input.container == nullptr) {
        run.guard.ProtectInput(palette.name, "the palette of " + input.path);
    }
    std::string problem;
    const Claim claim = run.guard.ClaimOutput(input.output, problem);
    if (claim != Claim::Refused) return claim;
    std::string hint;
    // Two containers named with one -o mirror into the same folder: the
    // rule stays, and the way to keep them apart is said.
    if (input.container != nullptr && input.container->named && problem.rfind("already written", 0) == 0)
        hint = " (containers named together share the output folder; convert the folder that holds them to give "
               "each a folder of its own)";
    run.messages.Error(input.output, problem + " with " + input.path + hint);
    return claim;
}

// A picture inside a container keeps the container file's time.
void KeepTime(const Input& input, ConversionRun& run) {
    const std::string& from = input.container != nullptr ? input.container->file : input.path;
    const int error = CopyModificationTime(from, input.output);
    if (error != 0) run.messages.Warning(input.output, "cannot give it its input's time: " + SystemReason(error));
}

// The tail first, so that what is wrong with the input is said before
// anything about its output; the output claimed next (its palette is known
// by then); the rows read last, only for an output that is to be written.
bool Convert(const Input& input, ConversionRun& run, const GivenEntry* given) {
    InputBytes bytes(given);
    bytes.Reach(input);
    PictureSource& file = bytes.Source();
    DecodedPicture decoded = ExamineToConvert(file, bytes.PaletteName(input));
    bytes.FindPalette(input, decoded);
    if (decoded.status != PictureStatus::Decoded) {
        run.messages.Error(input.path, DecodeProblem(decoded));
        return false;
    }
    const bool toStandardOutput = ToStandardOutput(run.options);
    const Claim claim = toStandardOutput ? Claim::Free : ClaimFile(input, decoded, run);
    if (claim == Claim::Refused) return false;
    if (claim == Claim::Skip) {
        SkipExisting(input.output, run);
        return true;
    }
    ReadPixels(file, decoded);
    if (decoded.status != PictureStatus::Decoded) {
        run.messages.Error(input.path, DecodeProblem(decoded));
        return false;
    }
    if (!PrepareImage(input, decoded, run, decoded.image)) return false;
    WarnOfDecode(input, decoded, run, given);
    RgbImage thumbnail;
    if (run.options.thumbnail != 0 && !MakeThumbnail(input, decoded.image, run, thumbnail)) return false;
    const Output output{decoded.image, run.options.thumbnail != 0 ? &thumbnail : nullptr};
    if (toStandardOutput) {
        if (!WriteToStandardOutput(output, run)) return false;
    } else {
        switch (Write(output, input.output, input.path, claim == Claim::Replace, run)) {
            case CommitResult::Done:
                break;
            case CommitResult::TargetExists:
                SkipExisting(input.output, run);
                return true;
            case CommitResult::Failed:
                return false;
        }
        if (run.options.keepTime) KeepTime(input, run);
    }
    if (NoPaletteUsed(decoded, run)) ++run.tally.withoutPalette;
    ++run.tally.converted;
    // Standard output holds the picture: no line may go there.
    if (!toStandardOutput) run.messages.Result(input.path + " -> " + input.output);
    return true;
}

void Describe(const Input& input, ConversionRun& run, const GivenEntry* given) {
    InputBytes bytes(given);
    bytes.Reach(input);
    DecodedPicture decoded = ExaminePicture(bytes.Source(), bytes.PaletteName(input));
    bytes.FindPalette(input, decoded);
    if (decoded.status != PictureStatus::Decoded) {
        run.messages.Error(input.path, DecodeProblem(decoded));
        ++run.tally.failed;
        return;
    }
    WarnOfUnreadablePalette(input, decoded, run, given);
    WarnOfShortPalette(decoded, run);
    PrintInfo(input, decoded, run);
    if (NoPaletteUsed(decoded, run)) ++run.tally.withoutPalette;
    ++run.tally.converted;
}

}  // namespace

bool LoadGivenPalette(const std::string& path, ColourTable& table, Messages& messages) {
    const FileFacts file = ExamineFile(path);
    PaletteFacts facts;
    std::string problem;
    if (file.kind == FileKind::Missing) problem = "cannot open palette: " + SystemReason(file.error);
    if (file.kind == FileKind::Folder) problem = "cannot open palette: " + SystemReason(EISDIR);
    if (file.kind == FileKind::Other) problem = std::string("cannot open palette: it is ") + file.otherKind;
    if (problem.empty()) {
        const TailReading tail = ReadEelTail(path.c_str());
        if (tail.kind == ProbeUnreadable) problem = "cannot open palette: " + SystemReason(tail.openError);
        else if (tail.kind == ProbeImage) problem = "not a palette: it is an ECG picture";
        else if (LoadPalette(path.c_str(), table, facts) != PaletteLoaded) problem = "cannot read palette";
    }
    if (problem.empty()) {
        if (facts.colours < 256) messages.Warning(path, ShortPaletteWords(facts.colours));
        return true;
    }
    messages.Error(path, problem);
    return false;
}

void ConvertPicture(const Input& input, ConversionRun& run, const GivenEntry* given) {
    // Memory that runs out for one picture (its copies, its thumbnail, an
    // encoder's rows) fails that picture alone; the run goes on.
    try {
        if (run.options.infoOnly) Describe(input, run, given);
        else if (!Convert(input, run, given)) ++run.tally.failed;
    } catch (const std::bad_alloc&) {
        run.messages.Error(input.path, "cannot be converted: " + SystemReason(ENOMEM));
        ++run.tally.failed;
    }
}
