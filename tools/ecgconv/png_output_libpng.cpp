// The PNG seam natively: libpng, Debian's own.
#include "png_output.h"

#include "png_libpng.h"

namespace {

// Carries both of WritePng's inputs through the single untyped context pointer. It holds a
// reference and a borrowed stream, so neither may go away before the write ends.
struct Job {
    const IndexedImage& image;
    std::FILE* file;
};

void WriteImage(png_structp png, png_infop info, const void* context) {
    const Job& job = *static_cast<const Job*>(context);
    const IndexedImage& image = job.image;
    png_init_io(png, job.file);
    png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[256];
    for (int i = 0; i < 256; ++i) {
        const ColourEntry& entry = image.colours.entries[i];
        palette[i] = png_color{entry.red, entry.green, entry.blue};
    }
    // The palette must be set before png_write_info, which writes the chunks that precede the
    // pixels; the rows can only follow after that.
    png_set_PLTE(png, info, palette, 256);
    png_write_info(png, info);
    for (std::uint32_t y = 0; y < image.height; ++y) png_write_row(png, image.Row(y));
    png_write_end(png, info);
}

struct RgbJob {
    const RgbImage& image;
    std::FILE* file;
};

void WriteRgbImage(png_structp png, png_infop info, const void* context) {
    const RgbJob& job = *static_cast<const RgbJob*>(context);
    png_init_io(png, job.file);
    png_set_IHDR(png, info, job.image.width, job.image.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (std::uint32_t y = 0; y < job.image.height; ++y) png_write_row(png, job.image.Row(y));
    png_write_end(png, info);
}

}  // namespace

bool WritePng(const IndexedImage& image, std::FILE* file, std::string& error) {
    const Job job{image, file};
    return WriteWithLibpng(WriteImage, &job, error);
}

bool WriteRgbPng(const RgbImage& image, std::FILE* file, std::string& error) {
    const RgbJob job{image, file};
    return WriteWithLibpng(WriteRgbImage, &job, error);
}
