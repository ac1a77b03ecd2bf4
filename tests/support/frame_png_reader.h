#pragma once
// Reads a PNG written by platform::WriteFramePng (any 8-bit colour PNG) back into 5-5-5
// pixels, each channel's top five bits: the golden frames tests compare against. False when
// the file is missing or not a readable PNG.
#include <png.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "platform/types.h"

inline bool ReadFramePng(const std::string& path, std::vector<u16>& pixels, int& width,
                         int& height) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        return false;
    }
    std::vector<u8> row;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_read_info(png, info);
    // Whatever the stored form, rows arrive as 8-bit RGB.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_strip_alpha(png);
    png_set_gray_to_rgb(png);
    png_read_update_info(png, info);
    const int w = static_cast<int>(png_get_image_width(png, info));
    const int h = static_cast<int>(png_get_image_height(png, info));
    row.resize(png_get_rowbytes(png, info));
    std::vector<u16> out(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        png_read_row(png, row.data(), nullptr);
        for (int x = 0; x < w; ++x) {
            const u8* in = &row[static_cast<size_t>(x) * 3];
            out[static_cast<size_t>(y) * w + x] =
                static_cast<u16>((in[0] >> 3) << 10 | (in[1] >> 3) << 5 | (in[2] >> 3));
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    pixels = std::move(out);
    width = w;
    height = h;
    return true;
}
