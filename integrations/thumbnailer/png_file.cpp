#include "png_file.h"

#include <png.h>

#include <cstring>

namespace {

// libpng reports through callbacks; the message is kept for the caller and
// control returns to the setjmp in EncodeRgbPng. A vector that cannot grow
// ends the program, as an allocation failure does in every tool here.
struct PngError {
    char message[160];
};

void OnError(png_structp png, png_const_charp message) {
    auto* error = static_cast<PngError*>(png_get_error_ptr(png));
    std::strncpy(error->message, message, sizeof error->message - 1);
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

void Append(png_structp png, png_bytep data, png_size_t length) {
    auto* bytes = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    bytes->insert(bytes->end(), data, data + length);
}

void Flush(png_structp) {}

void WriteImage(png_structp png, png_infop info, const RgbImage& image, std::vector<std::uint8_t>& bytes) {
    png_set_write_fn(png, &bytes, Append, Flush);
    png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (std::uint32_t y = 0; y < image.height; ++y) png_write_row(png, image.Row(y));
    png_write_end(png, info);
}

}  // namespace

bool EncodeRgbPng(const RgbImage& image, std::vector<std::uint8_t>& bytes, std::string& error) {
    PngError failure{};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, OnError, OnWarning);
    if (png == nullptr) {
        error = "out of memory";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    // Nothing with a destructor lives between here and a longjmp back.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        error = failure.message[0] != '\0' ? failure.message : "out of memory";
        return false;
    }
    bytes.clear();
    WriteImage(png, info, image, bytes);
    png_destroy_write_struct(&png, &info);
    return true;
}
