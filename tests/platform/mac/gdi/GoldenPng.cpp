/*
 * Reads and writes the 8-bit RGB PNG files used as golden pictures, through libpng's row-at-a-time
 * calls. Both functions open the file, create the libpng structures and run the transfer under a
 * setjmp handler, so a libpng error jumps back and becomes a false result. The structures are then
 * destroyed and the file closed whether or not the transfer succeeded.
 */
#include "GoldenPng.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>

namespace gditest {

bool WritePng(const std::string& path, const RgbImage& image) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png == nullptr ? nullptr : png_create_info_struct(png);
    bool ok = info != nullptr;
    // setjmp returns 0 on the direct call; a libpng error longjmps back here with a non-zero value
    // and takes the else branch.
    if (ok && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGB,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < image.height; ++y)
            png_write_row(png, image.rgb.data() + size_t(y) * image.width * 3);
        png_write_end(png, nullptr);
    } else {
        ok = false;
    }
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return ok;
}

bool ReadPng(const std::string& path, RgbImage& image) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png == nullptr ? nullptr : png_create_info_struct(png);
    bool ok = info != nullptr;
    if (ok && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_read_info(png, info);
        // Other colour types or depths are refused rather than converted, since the buffer below
        // assumes 3 bytes per pixel.
        if (png_get_color_type(png, info) != PNG_COLOR_TYPE_RGB ||
            png_get_bit_depth(png, info) != 8) {
            ok = false;
        } else {
            image.width = static_cast<int>(png_get_image_width(png, info));
            image.height = static_cast<int>(png_get_image_height(png, info));
            // Sized before reading so each png_read_row fills its own slice of the buffer.
            image.rgb.assign(size_t(image.width) * image.height * 3, 0);
            for (int y = 0; y < image.height; ++y)
                png_read_row(png, image.rgb.data() + size_t(y) * image.width * 3, nullptr);
        }
    } else {
        ok = false;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return ok;
}

} // namespace gditest
