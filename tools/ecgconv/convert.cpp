#include "convert.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "bmp_output.h"
#include "eel/palette.h"
#include "eel/probe.h"
#include "output_file.h"
#include "path_text.h"
#include "picture_decode.h"
#include "picture_words.h"
#include "pixel_shape.h"
#include "png_output.h"

namespace {

// The most pixels one output may have: as much as one decoded block; and
// the longest side PNG readers accept by default.
constexpr std::uint64_t kMaxOutputPixels = kMaxPicturePixels;
constexpr std::uint64_t kMaxOutputSide = 1000000;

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
    const Shortfall shortfall = ShortfallOf(picture, input.size);
    if (shortfall.missing > 0) line += ", data " + std::to_string(shortfall.missing) + " bytes short";
    run.messages.Info(line);
}

// The picture's colours and shape as they are to be written, or false
// (reported) when it cannot be written.
bool PrepareImage(const Input& input, const DecodedPicture& decoded, ConversionRun& run, IndexedImage& image) {
    if (run.givenPalette != nullptr) image.colours = *run.givenPalette;
    else if (NoPaletteUsed(decoded, run) && run.options.greyIfNoPalette) image.colours = GreyRampTable();
    if (image.width == 0 || image.height == 0) {
        run.messages.Error(input.path, Dimensions(image.width, image.height) + " picture has no pixels to write");
        return false;
    }
    const Options& options = run.options;
    const OutputSize stretched = options.correctAspect ? CorrectedSize(image.width, image.height, options.aspect)
                                                       : OutputSize{image.width, image.height};
    const OutputSize size = ScaledSize(stretched.width, stretched.height, options.scale);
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

void SkipExisting(const std::string& output, ConversionRun& run) {
    run.messages.Warning(output, "exists; left as it is (--force replaces it)");
    ++run.tally.skipped;
}

// Done, TargetExists (appeared meanwhile), or Failed (reported). Once
// done, the output is recorded as written.
CommitResult Write(const IndexedImage& image, const std::string& output, bool replace, ConversionRun& run) {
    const std::string folder = FolderOfPath(output);
    // Once per folder in a row: under Wine each look at a folder costs
    // about as much as writing a small picture.
    if (folder != run.folderMade) {
        const int folderError = folder.empty() ? 0 : MakeFolders(folder);
        if (folderError != 0) {
            run.messages.Error(folder, "cannot use as output folder: " + SystemReason(folderError));
            return CommitResult::Failed;
        }
        run.folderMade = folder;
    }
    OutputFile file(output);
    std::FILE* stream = file.Open();
    if (stream == nullptr) {
        run.messages.Error(output, "cannot write: " + SystemReason(errno));
        return CommitResult::Failed;
    }
    std::string error;
    const bool encoded = run.options.format == OutputFormat::Png ? WritePng(image, stream, error)
                                                                 : WriteBmp(image, stream, error);
    if (!encoded) {
        run.messages.Error(output, "cannot write: " + error);
        return CommitResult::Failed;
    }
    const CommitResult result = file.Commit(replace);
    FileIdentity written;
    if (result == CommitResult::Done && file.Written(written)) run.guard.RecordWritten(written);
    else if (result == CommitResult::Done) run.guard.RecordWritten(output);
    if (result != CommitResult::Failed) return result;
    run.messages.Error(output, "cannot write: " + SystemReason(errno));
    return CommitResult::Failed;
}

void WarnOfDecode(const Input& input, const DecodedPicture& decoded, ConversionRun& run) {
    if (NoPaletteUsed(decoded, run)) run.messages.Warning(input.path, PaletteText(decoded, run));
    const Shortfall shortfall = ShortfallOf(decoded.picture, input.size);
    if (shortfall.missing > 0) {
        run.messages.Warning(input.path, ShortfallWords(shortfall, decoded.picture.width, decoded.picture.height));
    }
}

// Decoded first, so that what is wrong with the input is said before
// anything about its output.
bool Convert(const Input& input, ConversionRun& run) {
    DecodedPicture decoded = DecodePicture(input.path);
    if (decoded.status != PictureStatus::Decoded) {
        run.messages.Error(input.path, DecodeProblem(decoded));
        return false;
    }
    std::string problem;
    const Claim claim = run.guard.ClaimOutput(input.output, problem);
    if (claim == Claim::Refused) {
        run.messages.Error(input.output, problem);
        return false;
    }
    if (claim == Claim::Skip) {
        SkipExisting(input.output, run);
        return true;
    }
    if (!PrepareImage(input, decoded, run, decoded.image)) return false;
    WarnOfDecode(input, decoded, run);
    switch (Write(decoded.image, input.output, claim == Claim::Replace, run)) {
        case CommitResult::Done:
            break;
        case CommitResult::TargetExists:
            SkipExisting(input.output, run);
            return true;
        case CommitResult::Failed:
            return false;
    }
    if (NoPaletteUsed(decoded, run)) ++run.tally.withoutPalette;
    ++run.tally.converted;
    run.messages.Result(input.path + " -> " + input.output);
    return true;
}

void Describe(const Input& input, ConversionRun& run) {
    const DecodedPicture decoded = DecodePicture(input.path);
    if (decoded.status != PictureStatus::Decoded) {
        run.messages.Error(input.path, DecodeProblem(decoded));
        ++run.tally.failed;
        return;
    }
    PrintInfo(input, decoded, run);
    if (NoPaletteUsed(decoded, run)) ++run.tally.withoutPalette;
    ++run.tally.converted;
}

}  // namespace

bool LoadGivenPalette(const std::string& path, ColourTable& table, Messages& messages) {
    const FileFacts facts = ExamineFile(path);
    std::string problem;
    if (facts.kind == FileKind::Missing) problem = "cannot open palette: " + SystemReason(facts.error);
    if (facts.kind == FileKind::Folder) problem = "cannot open palette: " + SystemReason(EISDIR);
    if (facts.kind == FileKind::Other) problem = std::string("cannot open palette: it is ") + facts.otherKind;
    if (problem.empty()) {
        const TailReading tail = ReadEelTail(path.c_str());
        if (tail.kind == ProbeUnreadable) problem = "cannot open palette: " + SystemReason(tail.openError);
        else if (tail.kind == ProbeImage) problem = "not a palette: it is an ECG picture";
        else if (LoadPalette(path.c_str(), table) != PaletteLoaded) problem = "cannot read palette";
    }
    if (problem.empty()) return true;
    messages.Error(path, problem);
    return false;
}

void ConvertPicture(const Input& input, ConversionRun& run) {
    if (run.options.infoOnly) Describe(input, run);
    else if (!Convert(input, run)) ++run.tally.failed;
}
