#pragma once
// A decoded bitmap image: the stand-in for the platform's decoded images that
// textures are made from. PNG and JPEG files decode to 8-bit RGBA with the
// colour premultiplied by alpha, as the platform's decoder delivers them;
// images can also be encoded back to PNG or JPEG.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "FileIO.h"
#include "Object.h"
#include "Ref.h"

// How an image stores alpha (the platform's values).
enum CCImageAlphaInfo : int32_t {
    kCCImageAlphaNone = 0,
    kCCImageAlphaPremultipliedLast = 1,
    kCCImageAlphaPremultipliedFirst = 2,
    kCCImageAlphaLast = 3,
    kCCImageAlphaFirst = 4,
    kCCImageAlphaNoneSkipLast = 5,
    kCCImageAlphaNoneSkipFirst = 6,
    kCCImageAlphaOnly = 7,
};

class CCImage : public Object {
public:
    // Largest width or height accepted from a file.
    static constexpr uint32_t kMaxDimension = 16384;
    // Largest number of pixels accepted (the largest texture the engine
    // loads), so that a small damaged file cannot claim a gigabyte: image
    // decoders fill what a truncated file lacks.
    static constexpr uint64_t kMaxPixels = uint64_t(4096) * 4096;

    // Decodes a PNG or JPEG file (the kind is told by its first bytes); null
    // when the file cannot be read or decoded, with the reason in error when
    // it is given.
    static Ref<CCImage> imageWithContentsOfFile(const std::string& path, std::string* error = nullptr);
    static Ref<CCImage> imageWithData(const uint8_t* data, size_t length, std::string* error = nullptr);
    // An image of premultiplied RGBA pixels, rows top first (width * 4 bytes
    // each). With hasColorSpace false the image is an alpha-only mask whose
    // coverage is the alpha byte. Null when the sizes do not match.
    static Ref<CCImage> imageWithPixels(uint32_t width, uint32_t height, std::vector<uint8_t> rgba,
                                        bool hasAlpha, bool hasColorSpace = true);

    uint32_t width() const { return _width; }
    uint32_t height() const { return _height; }
    // Premultiplied RGBA, rows top first; opaque images have alpha 255.
    const std::vector<uint8_t>& pixels() const { return _pixels; }
    CCImageAlphaInfo alphaInfo() const { return _alphaInfo; }
    bool hasColorSpace() const { return _hasColorSpace; }

    // PNG bytes (straight alpha, as PNG stores it); nothing on failure.
    std::optional<Bytes> pngRepresentation() const;
    // JPEG bytes at a quality from 0 to 1; alpha is dropped.
    std::optional<Bytes> jpegRepresentation(double quality) const;

    std::string description() const override;

private:
    uint32_t _width = 0, _height = 0;
    std::vector<uint8_t> _pixels;
    CCImageAlphaInfo _alphaInfo = kCCImageAlphaNone;
    bool _hasColorSpace = true;
};
