// Image drawing and encoding for the bundle builder (cairo), gzip (zlib) and
// file output.

#include <cairo.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "BundleBuilder.h"
#include "FileIO.h"

// Copies one source row per memcpy into the destination row y + row, starting at column x. Nothing
// is clipped, so a source that is too wide or too tall writes past the row or past the buffer.
void AlphaImage::blit(const AlphaImage& src, int x, int y) {
    for (int row = 0; row < src.height; ++row)
        std::memcpy(&at(x, y + row), &src.alpha[size_t(row) * size_t(src.width)], size_t(src.width));
}

namespace {

// Lets a std::unique_ptr release the cairo surface on every path, including the BuildError throws
// below.
struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

// cairo reports a failed creation through the surface's status, so the status is checked here and
// turned into a BuildError that names the size.
Surface newSurface(int width, int height) {
    Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        throw BuildError("cannot create a " + std::to_string(width) + " x " + std::to_string(height) + " image");
    return surface;
}

// The PNG writer calls this once per chunk. The closure is the Bytes passed in by encodePNG, so
// the chunks are appended in the order they are written.
cairo_status_t appendToBytes(void* closure, const unsigned char* data, unsigned int length) {
    auto* out = static_cast<Bytes*>(closure);
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

Bytes encodePNG(cairo_surface_t* surface) {
    // Flushing first makes pending drawing reach the pixel data before it is encoded.
    cairo_surface_flush(surface);
    Bytes out;
    if (cairo_surface_write_to_png_stream(surface, appendToBytes, &out) != CAIRO_STATUS_SUCCESS)
        throw BuildError("cannot encode a PNG image");
    return out;
}

}  // namespace

Bytes encodeWhitePNG(const AlphaImage& image) {
    Surface surface = newSurface(image.width, image.height);
    // Pixels are written straight into cairo's buffer, so the surface is flushed before and marked
    // dirty after the direct access.
    cairo_surface_flush(surface.get());
    unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    // ARGB32 is premultiplied: white at alpha a is (a, a, a, a).
    for (int y = 0; y < image.height; ++y) {
        // Rows start every stride bytes, which may be more than width * 4.
        auto* row = reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride));
        for (int x = 0; x < image.width; ++x) {
            const uint32_t a = image.at(x, y);
            // For example, coverage 128 gives 0x80808080, white at half opacity. The pixel is
            // stored as one native 32-bit word, so this packing does not depend on byte order.
            row[x] = (a << 24) | (a << 16) | (a << 8) | a;
        }
    }
    cairo_surface_mark_dirty(surface.get());
    return encodePNG(surface.get());
}

Bytes drawSoftDotPNG(int size) {
    Surface surface = newSurface(size, size);
    cairo_t* cr = cairo_create(surface.get());
    // c is both the centre and the radius: the gradient runs from radius 0 at the centre to radius
    // c, the rim of the circle filled below.
    const double c = size / 2.0;
    cairo_pattern_t* glow = cairo_pattern_create_radial(c, c, 0, c, c, c);
    // Full white in the middle, fading smoothly to nothing at the rim.
    const int steps = 8;
    for (int i = 0; i <= steps; ++i) {
        const double t = double(i) / steps;
        // A half cosine, from 1 at t = 0 through 0.5 at t = 0.5 to 0 at t = 1, spread over nine
        // colour stops.
        const double falloff = std::cos(t * M_PI) * 0.5 + 0.5;
        cairo_pattern_add_color_stop_rgba(glow, t, 1, 1, 1, falloff);
    }
    cairo_set_source(cr, glow);
    cairo_arc(cr, c, c, c, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(glow);
    // The status is read before the context is destroyed, because the drawing errors are held in
    // the context.
    const cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    if (status != CAIRO_STATUS_SUCCESS)
        throw BuildError(std::string("cannot draw the dot: ") + cairo_status_to_string(status));
    return encodePNG(surface.get());
}

Bytes gzipBytes(const Bytes& data) {
    z_stream z{};
    // Window bits 15 + 16 ask zlib for a gzip wrapper; its default header has
    // no file name and time 0.
    if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw BuildError("cannot start gzip compression");
    // The buffer is sized so that one deflate call with Z_FINISH can finish the stream. Any result
    // other than Z_STREAM_END is treated as a failure below.
    Bytes out(deflateBound(&z, uLong(data.size())) + 32);
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = uInt(data.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    const int result = deflate(&z, Z_FINISH);
    // The buffer is trimmed to the bytes actually produced. The stream is ended before the result
    // check, so it is also released on failure.
    out.resize(z.total_out);
    deflateEnd(&z);
    if (result != Z_STREAM_END) throw BuildError("gzip compression failed");
    return out;
}

void writeOutput(const std::string& path, const void* data, size_t length) {
    // Atomic, so an interrupted build never leaves a torn file in the bundle.
    std::string error;
    // The reason filled in by writeFileAtomically becomes the BuildError message.
    if (!writeFileAtomically(path, data, length, &error)) throw BuildError(error);
}

// Both slash kinds are rejected, so a name joined to a folder stays a direct child of that folder.
bool isPlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos;
}
