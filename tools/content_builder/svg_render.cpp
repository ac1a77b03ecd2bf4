/*
 * Draws SVG text with librsvg onto a Cairo surface and turns the result into 16-bit pixels, where
 * 0 means see-through. RenderSvg takes the size from the drawing and RenderSvgAt from the caller;
 * both go through Render. Every failure returns before the output picture is touched, so on false
 * it keeps its former contents.
 */
#include "tools/content_builder/svg_render.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cmath>
#include <memory>

namespace {

// Below this coverage a pixel stays see-through: the game's art has no partial transparency,
// so edges are cut where the shape covers half a pixel.
constexpr int kCoverageKept = 128;

void SetError(std::string* error, const char* name, const std::string& what) {
    if (error) *error = std::string("art ") + name + ": " + what;
}

// The librsvg handle is a GObject, so it is released by dropping the reference instead of by
// delete.
struct HandleDeleter {
    void operator()(RsvgHandle* h) const { g_object_unref(h); }
};
struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextDeleter {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};

bool Render(const std::string& svg, const char* name, int width, int height, bool ownSize,
            Picture16& out, std::string* error) {
    if (svg.empty()) {
        SetError(error, name, "empty");
        return false;
    }
    GError* gerror = nullptr;
    std::unique_ptr<RsvgHandle, HandleDeleter> handle(rsvg_handle_new_from_data(
        reinterpret_cast<const guint8*>(svg.data()), svg.size(), &gerror));
    if (!handle) {
        // The message belongs to the GError, so it is copied into the error text before the GError
        // is freed.
        SetError(error, name, gerror ? gerror->message : "not a drawing");
        if (gerror) g_error_free(gerror);
        return false;
    }
    if (ownSize) {
        gdouble w = 0, h = 0;
        if (!rsvg_handle_get_intrinsic_size_in_pixels(handle.get(), &w, &h) || w < 1 || h < 1) {
            SetError(error, name, "the drawing gives no width and height in pixels");
            return false;
        }
        width = static_cast<int>(std::lround(w));
        height = static_cast<int>(std::lround(h));
    }
    // Checked after both ways of choosing a size, so it also bounds what a drawing asks for
    // itself.
    if (width < 1 || height < 1 || width > 4096 || height > 4096) {
        SetError(error, name, "size out of range");
        return false;
    }
    std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    std::unique_ptr<cairo_t, ContextDeleter> cr(cairo_create(surface.get()));
    const RsvgRectangle viewport{0, 0, static_cast<double>(width), static_cast<double>(height)};
    if (!rsvg_handle_render_document(handle.get(), cr.get(), &viewport, &gerror)) {
        SetError(error, name, gerror ? gerror->message : "cannot be drawn");
        if (gerror) g_error_free(gerror);
        return false;
    }
    // Cairo requires a flush before the surface's memory is read directly.
    cairo_surface_flush(surface.get());
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    // Rows may be padded, so they are stepped by the stride and not by width * 4.
    const int stride = cairo_image_surface_get_stride(surface.get());
    out.width = width;
    out.height = height;
    out.pixels.assign(static_cast<size_t>(width) * height, 0);
    for (int y = 0; y < height; ++y) {
        const u32* row = reinterpret_cast<const u32*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < width; ++x) {
            const u32 argb = row[x];
            const int a = static_cast<int>(argb >> 24);
            // Skipped pixels keep the 0 from assign. The cut also keeps a at 128 or more, so the
            // division below never meets zero.
            if (a < kCoverageKept) continue;
            // Cairo keeps colours premultiplied by coverage.
            auto channel = [a](u32 premultiplied) {
                // Dividing by the coverage restores the full colour, then 0-255 is rounded to
                // 0-31: a stored 100 at coverage 200 becomes 127, then 15.
                const int c = static_cast<int>(premultiplied & 0xFF) * 255 / a;
                return (std::min(c, 255) * 31 + 127) / 255;
            };
            out.pixels[static_cast<size_t>(y) * width + x] =
                Rgb555(channel(argb >> 16), channel(argb >> 8), channel(argb));
        }
    }
    return true;
}

}  // namespace

u16 Rgb555(int r, int g, int b) {
    auto clamp = [](int v) { return v < 0 ? 0 : (v > 31 ? 31 : v); };
    const u16 pixel = static_cast<u16>(clamp(r) << 10 | clamp(g) << 5 | clamp(b));
    // Black would pack to 0 and turn see-through, so it becomes 1, the darkest blue.
    return pixel == 0 ? u16{1} : pixel;
}

bool RenderSvg(const std::string& svg, const char* name, Picture16& out, std::string* error) {
    return Render(svg, name, 0, 0, true, out, error);
}

bool RenderSvgAt(const std::string& svg, const char* name, int width, int height, Picture16& out,
                 std::string* error) {
    return Render(svg, name, width, height, false, out, error);
}
