#include "convert.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "bmp_output.h"
#include "eel/palette.h"
#include "output_file.h"
#include "picture_decode.h"
#include "pixel_shape.h"
#include "png_output.h"

namespace fs = std::filesystem;

namespace {

// The most pixels one output may have: as much as one decoded block; and
// the longest side PNG readers accept by default.
constexpr std::uint64_t kMaxOutputPixels = kMaxBlockBytes;
constexpr std::uint64_t kMaxOutputSide = 1000000;

void Report(const std::string& file, const std::string& problem) {
    std::fprintf(stderr, "ecgconv: %s: %s\n", file.c_str(), problem.c_str());
}

std::string Dimensions(std::uint32_t width, std::uint32_t height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

bool ReportDecode(const std::string& input, const DecodeReport& report) {
    switch (report.status) {
        case DecodeStatus::Decoded:
            return true;
        case DecodeStatus::CannotOpen:
            Report(input, std::string("cannot open: ") + std::strerror(report.systemError));
            return false;
        case DecodeStatus::NotEcg:
            Report(input, "not an ECG picture (no \"EEL \" tail of type .ECG)");
            return false;
        case DecodeStatus::TooLarge:
            Report(input, Dimensions(report.width, report.height) + " picture is too large to convert");
            return false;
        case DecodeStatus::AllocationRefused:
            Report(input, Dimensions(report.width, report.height) + " picture: out of memory");
            return false;
        case DecodeStatus::PictureGone:
            Report(input, std::string("gone before its pixels were read: ") + std::strerror(report.systemError));
            return false;
        case DecodeStatus::WrongRecordSize:
            break;
    }
    Report(input, "internal error: the decode refused its record");
    return false;
}

void PrintInfo(const std::string& input, const IndexedImage& image, const PaletteFound& found,
               const Options& options) {
    std::string palette;
    if (!options.palettePath.empty()) {
        palette = "palette " + options.palettePath + " (given)";
    } else {
        palette = found.origin == PaletteOrigin::None ? "no palette found, all colours black"
                                                      : std::string("palette ") + found.name;
    }
    std::printf("%s: %s, %s\n", input.c_str(), Dimensions(image.width, image.height).c_str(),
                palette.c_str());
}

// The picture as it is to be written, or false (reported) when it cannot be.
bool PrepareImage(const std::string& input, const Options& options, IndexedImage& image) {
    if (image.width == 0 || image.height == 0) {
        Report(input, Dimensions(image.width, image.height) + " picture has no pixels to write");
        return false;
    }
    if (!options.correctAspect) return true;
    const OutputSize size = CorrectedSize(image.width, image.height, options.aspect);
    if (size.width > kMaxOutputSide || size.height > kMaxOutputSide ||
        size.width * size.height > kMaxOutputPixels) {
        Report(input, "too large after pixel-aspect correction");
        return false;
    }
    image = CorrectAspect(image, options.aspect);
    return true;
}

// Refuses to write over the input itself, or over what this call already
// wrote (two inputs of the same name sent into one output folder).
bool ClaimOutput(const std::string& input, const std::string& output, ConversionRun& run) {
    std::error_code error;
    if (fs::equivalent(input, output, error)) {
        Report(output, "is the input itself; not overwritten");
        return false;
    }
    const std::string key = fs::absolute(output, error).lexically_normal().string();
    if (!run.outputs.insert(key).second) {
        Report(output, "already written from another input in this call; not overwritten");
        return false;
    }
    return true;
}

bool Write(const IndexedImage& image, const std::string& output, OutputFormat format) {
    OutputFile file(output);
    std::FILE* stream = file.Open();
    if (stream == nullptr) {
        Report(output, std::string("cannot write: ") + std::strerror(errno));
        return false;
    }
    std::string error;
    const bool encoded = format == OutputFormat::Png ? WritePng(image, stream, error)
                                                     : WriteBmp(image, stream, error);
    if (!encoded) {
        Report(output, "cannot write: " + error);
        return false;
    }
    if (!file.Commit()) {
        Report(output, std::string("cannot write: ") + std::strerror(errno));
        return false;
    }
    return true;
}

}  // namespace

std::string OutputPathFor(const std::string& input, const Options& options) {
    fs::path name = fs::path(input).filename();
    name.replace_extension(options.format == OutputFormat::Bmp ? ".bmp" : ".png");
    const fs::path folder =
        options.outputFolder.empty() ? fs::path(input).parent_path() : fs::path(options.outputFolder);
    return (folder / name).string();
}

bool LoadGivenPalette(const std::string& path, ColourTable& table) {
    std::error_code error;
    if (fs::is_directory(path, error)) {
        Report(path, std::string("cannot open palette: ") + std::strerror(EISDIR));
        return false;
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        Report(path, std::string("cannot open palette: ") + std::strerror(errno));
        return false;
    }
    std::fclose(file);
    if (LoadPalette(path.c_str(), table) != PaletteLoaded) {
        Report(path, "not a palette: it is an ECG picture");
        return false;
    }
    return true;
}

bool MakeOutputFolder(const std::string& folder) {
    std::error_code error;
    fs::create_directories(folder, error);
    if (!error && fs::is_directory(folder, error)) return true;
    Report(folder, "cannot use as output folder: " + (error ? error.message() : "not a folder"));
    return false;
}

bool ConvertFile(const std::string& input, ConversionRun& run) {
    DecodedPicture decoded = DecodePicture(input);
    if (!ReportDecode(input, decoded.report)) return false;
    IndexedImage& image = decoded.image;
    if (run.givenPalette != nullptr) image.colours = *run.givenPalette;
    if (run.options.infoOnly) {
        PrintInfo(input, image, decoded.report.palette, run.options);
        return true;
    }

    if (!PrepareImage(input, run.options, image)) return false;
    const std::string output = OutputPathFor(input, run.options);
    if (!ClaimOutput(input, output, run)) return false;
    if (!Write(image, output, run.options.format)) return false;
    std::printf("%s -> %s\n", input.c_str(), output.c_str());
    return true;
}
