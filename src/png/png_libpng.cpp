#include "png_libpng.h"

#include <cstring>

namespace {

// libpng reports through callbacks; the message is kept for the caller and
// control returns to the setjmp in WriteWithLibpng.
struct PngError {
    char message[160];
};

void OnError(png_structp png, png_const_charp message) {
    auto* error = static_cast<PngError*>(png_get_error_ptr(png));
    std::strncpy(error->message, message, sizeof error->message - 1);
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

}  // namespace

bool WriteWithLibpng(PngWrite write, const void* context, std::string& error) {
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
    write(png, info, context);
    png_destroy_write_struct(&png, &info);
    return true;
}
