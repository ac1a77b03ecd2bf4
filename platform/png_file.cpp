/*
 * Converts a 16-bit picture to RGB one row at a time through a single reused buffer and hands each
 * row to libpng. A failure after the file is opened closes it but leaves what was written on disk.
 */
#include "platform/png_file.h"

#include <png.h>

#include <cstdio>
#include <vector>

namespace platform {
namespace {

// Expects 0..31. The low bits are filled from the top ones so that full intensity stays full: 31
// gives 248 | 7 = 255, where the shift alone would stop at 248.
u8 Widen5(u32 v) {
    return static_cast<u8>((v << 3) | (v >> 2));
}
u8 Widen6(u32 v) {
    return static_cast<u8>((v << 2) | (v >> 4));
}

}  // namespace

bool WriteFramePng(const std::string& path, const u16* pixels, int width, int height, bool is565) {
    if (!pixels || width <= 0 || height <= 0) return false;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    // Built before setjmp, so a jump back from libpng lands where the vector is already alive and
    // the return frees it.
    std::vector<u8> row(static_cast<size_t>(width) * 3);
    // libpng reports errors by long jump; nothing here owns resources that a jump would
    // leak besides the ones released below.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            u32 p = pixels[static_cast<size_t>(y) * width + x];
            u8* out = &row[static_cast<size_t>(x) * 3];
            if (is565) {
                out[0] = Widen5((p >> 11) & 0x1F);
                out[1] = Widen6((p >> 5) & 0x3F);
            } else {
                // In 5-5-5 the top bit of the pixel is ignored.
                out[0] = Widen5((p >> 10) & 0x1F);
                out[1] = Widen5((p >> 5) & 0x1F);
            }
            out[2] = Widen5(p & 0x1F);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing flushes the last buffered bytes, so a full disk may show only here.
    return std::fclose(f) == 0;
}

}  // namespace platform
