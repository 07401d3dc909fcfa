/*
 * Decodes PNG and JPEG bytes into CCImage objects holding 8-bit RGBA with colour premultiplied by
 * alpha, and encodes images back to PNG or JPEG. imageWithData picks libpng's simplified reader or
 * libjpeg by the leading bytes. Both decoders fill a DecodedPixels and refuse sizes beyond
 * CCImage's limits before allocating pixels. The colours are premultiplied when the source had
 * alpha, and imageWithPixels checks the sizes and builds the image. libjpeg errors, in decoding
 * and encoding alike, longjmp back through JPEGErrorManager to a setjmp in the calling function.
 */
#include "CCImage.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>
#include <png.h>

#include "Log.h"

namespace {

constexpr uint8_t kPNGSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// The product is formed in 64 bits, so it cannot overflow. Example: 8192 x 4096 fits each side,
// but its 33,554,432 pixels exceed kMaxPixels (16,777,216).
bool dimensionsAcceptable(uint64_t w, uint64_t h) {
    return w > 0 && h > 0 && w <= CCImage::kMaxDimension && h <= CCImage::kMaxDimension &&
           w * h <= CCImage::kMaxPixels;
}

// Colour times alpha / 255, rounded to nearest.
inline uint8_t premultiply(uint8_t c, uint8_t a) { return uint8_t((unsigned(c) * a + 127) / 255); }

// Shared output of both decoders: width * height * 4 bytes of RGBA, not yet premultiplied, rows
// top first, plus whether the source carried alpha.
struct DecodedPixels {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgba;
    bool hasAlpha = false;
};

void setError(std::string* error, const std::string& text) {
    if (error) *error = text;
}

// begin_read parses only the header, so the size is checked before any pixels exist. Setting
// format to RGBA then makes finish_read convert grey, palette and 16-bit sources to 8-bit RGBA.
// hasAlpha is read before format is overwritten.
bool decodePNG(const uint8_t* data, size_t length, DecodedPixels& out, std::string* error) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, length)) {
        setError(error, std::string("PNG: ") + image.message);
        return false;
    }
    if (!dimensionsAcceptable(image.width, image.height)) {
        setError(error, "PNG: size " + std::to_string(image.width) + " x " + std::to_string(image.height) +
                            " is outside what a texture can hold");
        png_image_free(&image);
        return false;
    }
    // Palette images with transparency report alpha through the colour-map flag.
    out.hasAlpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    image.format = PNG_FORMAT_RGBA;
    out.width = image.width;
    out.height = image.height;
    out.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) {
        setError(error, std::string("PNG: ") + image.message);
        png_image_free(&image);
        return false;
    }
    return true;
}

// The libjpeg struct comes first, so the err pointer libjpeg hands back can be cast to the whole
// struct.
struct JPEGErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// Replaces libjpeg's default error exit, which ends the process, with a jump back to the caller's
// setjmp carrying the formatted text.
[[noreturn]] void jpegErrorExit(j_common_ptr info) {
    auto* err = reinterpret_cast<JPEGErrorManager*>(info->err);
    err->base.format_message(info, err->message);
    std::longjmp(err->jump, 1);
}

void jpegSilentMessage(j_common_ptr) {}

// Decodes into out; no object with a destructor lives between setjmp and a
// possible longjmp except out itself, which belongs to the caller.
bool decodeJPEG(const uint8_t* data, size_t length, DecodedPixels& out, std::string* error) {
    jpeg_decompress_struct info;
    JPEGErrorManager err;
    err.message[0] = 0;
    info.err = jpeg_std_error(&err.base);
    err.base.error_exit = jpegErrorExit;
    err.base.output_message = jpegSilentMessage;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&info);
        if (error) *error = std::string("JPEG: ") + err.message;
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(length));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK ||
        !dimensionsAcceptable(info.image_width, info.image_height)) {
        jpeg_destroy_decompress(&info);
        if (error) *error = "JPEG: no image, or one of a size a texture cannot hold";
        return false;
    }
    // JCS_EXT_RGBA, a libjpeg-turbo colour space, writes four bytes per pixel with alpha 255, so
    // the buffer matches a PNG decode.
    info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    out.width = info.output_width;
    out.height = info.output_height;
    out.hasAlpha = false;
    out.rgba.resize(size_t(out.width) * out.height * 4);
    // One scanline per call, read straight into its row; output_scanline advances after each row.
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = out.rgba.data() + size_t(info.output_scanline) * out.width * 4;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

}  // namespace

Ref<CCImage> CCImage::imageWithContentsOfFile(const std::string& path, std::string* error) {
    auto bytes = readFileBytes(path, error);
    if (!bytes) return nullptr;
    return imageWithData(bytes->data(), bytes->size(), error);
}

Ref<CCImage> CCImage::imageWithData(const uint8_t* data, size_t length, std::string* error) {
    if (!data) {
        setError(error, "no data");
        return nullptr;
    }
    DecodedPixels decoded;
    bool ok = false;
    // The format is told by its signature: the eight bytes every PNG starts with, or 0xFF 0xD8
    // 0xFF for JPEG. Data shorter than a signature falls to the error branch.
    if (length >= sizeof kPNGSignature && std::memcmp(data, kPNGSignature, sizeof kPNGSignature) == 0) {
        ok = decodePNG(data, length, decoded, error);
    } else if (length >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) {
        ok = decodeJPEG(data, length, decoded, error);
    } else {
        setError(error, "neither a PNG nor a JPEG image");
    }
    if (!ok) return nullptr;
    // Only sources with alpha are premultiplied; JPEGs and opaque PNGs have alpha 255, where it
    // changes nothing. Example: colour 200 at alpha 128 becomes (25600 + 127) / 255 = 100.
    if (decoded.hasAlpha) {
        uint8_t* p = decoded.rgba.data();
        for (size_t i = 0, n = decoded.rgba.size(); i < n; i += 4) {
            const uint8_t a = p[i + 3];
            p[i] = premultiply(p[i], a);
            p[i + 1] = premultiply(p[i + 1], a);
            p[i + 2] = premultiply(p[i + 2], a);
        }
    }
    return imageWithPixels(decoded.width, decoded.height, std::move(decoded.rgba), decoded.hasAlpha);
}

Ref<CCImage> CCImage::imageWithPixels(uint32_t width, uint32_t height, std::vector<uint8_t> rgba, bool hasAlpha,
                                      bool hasColorSpace) {
    // Requiring exactly width * height * 4 bytes lets later pixel loops index by that product.
    if (!dimensionsAcceptable(width, height) || rgba.size() != size_t(width) * height * 4) return nullptr;
    Ref<CCImage> image = makeRef<CCImage>();
    image->_width = width;
    image->_height = height;
    image->_pixels = std::move(rgba);
    image->_hasColorSpace = hasColorSpace;
    if (!hasColorSpace)
        image->_alphaInfo = kCCImageAlphaOnly;
    else
        image->_alphaInfo = hasAlpha ? kCCImageAlphaPremultipliedLast : kCCImageAlphaNoneSkipLast;
    return image;
}

std::optional<Bytes> CCImage::pngRepresentation() const {
    // Skip-last images drop the fourth byte and are written as 3-channel RGB.
    const bool alpha = _alphaInfo == kCCImageAlphaPremultipliedLast || _alphaInfo == kCCImageAlphaOnly;
    const size_t count = size_t(_width) * _height;
    const unsigned channels = alpha ? 4 : 3;
    std::vector<uint8_t> straight(count * channels);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* s = &_pixels[i * 4];
        uint8_t* d = &straight[i * channels];
        const uint8_t a = s[3];
        for (unsigned c = 0; c < 3; ++c) {
            // Undoes premultiplication, rounded and capped at 255; alpha 0 gives black. Example:
            // 100 at alpha 128 gives (25500 + 64) / 128 = 199, so a decoded 200 returns as 199.
            if (!alpha || a == 255)
                d[c] = s[c];
            else
                d[c] = a == 0 ? 0 : uint8_t(std::min(255u, (unsigned(s[c]) * 255 + a / 2) / a));
        }
        if (alpha) d[3] = a;
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = _width;
    image.height = _height;
    image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    // The first call, with no buffer, only reports the encoded size; the second writes into a
    // buffer of that size.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, straight.data(), 0, nullptr)) return std::nullopt;
    Bytes out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, straight.data(), 0, nullptr))
        return std::nullopt;
    out.resize(size);
    return out;
}

std::optional<Bytes> CCImage::jpegRepresentation(double quality) const {
    jpeg_compress_struct info;
    JPEGErrorManager err;
    // jpeg_mem_dest mallocs and grows this buffer, so it is released with std::free, both at the
    // end and after an error jump.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    info.err = jpeg_std_error(&err.base);
    err.base.error_exit = jpegErrorExit;
    err.base.output_message = jpegSilentMessage;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        return std::nullopt;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = _width;
    info.image_height = _height;
    info.input_components = 4;
    // JCS_EXT_RGBX reads four bytes per pixel and ignores the fourth, so colour is compressed as
    // stored, premultiplied.
    info.in_color_space = JCS_EXT_RGBX;
    jpeg_set_defaults(&info);
    // Quality is clamped to 0 to 1 and scaled to libjpeg's 0 to 100; for example, 0.85 gives 85.
    const int q = int(std::lround(std::clamp(quality, 0.0, 1.0) * 100));
    jpeg_set_quality(&info, q, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<uint8_t*>(_pixels.data()) + size_t(info.next_scanline) * _width * 4;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    Bytes out(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return out;
}

std::string CCImage::description() const {
    return stringWithFormat("<CCImage = %p | %ux%u | alpha info %d>", static_cast<const void*>(this), _width,
                            _height, int(_alphaInfo));
}
