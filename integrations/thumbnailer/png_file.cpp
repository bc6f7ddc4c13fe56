#include "png_file.h"

#include "png/png_libpng.h"

namespace {

struct Job {
    const RgbImage& image;
    std::vector<std::uint8_t>& bytes;
};

// A vector that cannot grow ends the program, as an allocation failure
// does in every tool here.
void Append(png_structp png, png_bytep data, png_size_t length) {
    auto* bytes = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    bytes->insert(bytes->end(), data, data + length);
}

// Nothing is buffered here, but a null flush function would make libpng fall back on its own,
// which takes the io pointer for a FILE.
void Flush(png_structp) {}

void WriteImage(png_structp png, png_infop info, const void* context) {
    const Job& job = *static_cast<const Job*>(context);
    const RgbImage& image = job.image;
    png_set_write_fn(png, &job.bytes, Append, Flush);
    png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (std::uint32_t y = 0; y < image.height; ++y) png_write_row(png, image.Row(y));
    png_write_end(png, info);
}

}  // namespace

bool EncodeRgbPng(const RgbImage& image, std::vector<std::uint8_t>& bytes, std::string& error) {
    // Append only adds at the end, so older bytes would land before the PNG signature.
    bytes.clear();
    const Job job{image, bytes};
    return WriteWithLibpng(WriteImage, &job, error);
}
