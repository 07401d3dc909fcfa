/*
 * Loads TGA files into a calloc'd sImageTGA whose status field reports the outcome. Three types
 * are read: uncompressed true-colour (2), uncompressed grey (3) and run-length true-colour (10).
 * tgaImageLoadFile reads the header and rejects unsupported types or sizes the file cannot back.
 * It then allocates the pixels, reads them raw or run-length and turns stored BGR into RGB for
 * pixels of three or more bytes. Files with the flipped bit also have their rows reversed. The
 * struct is returned even on failure, unless its own allocation fails, and is released with
 * tgaImageFree.
 */
#include "TGAlib.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t kHeaderSize = 18;

// Depths are whole bytes by then: 24 gives 3 and 32 gives 4.
size_t bytesPerPixel(const sImageTGA* info) { return info->pixelDepth / 8; }

size_t pixelCount(const sImageTGA* info) { return size_t(info->width) * size_t(info->height); }

// Stored B, G, R order becomes R, G, B.
void swapRedAndBlue(unsigned char* pixel) {
    const unsigned char tmp = pixel[0];
    pixel[0] = pixel[2];
    pixel[2] = tmp;
}

// Pixel values are held in at most 4 bytes, and a depth must be whole bytes.
bool supportedDepth(uint8_t depth) { return depth >= 8 && depth <= 32 && depth % 8 == 0; }

}  // namespace

// The 16-bit fields are read little-endian. The int16_t cast turns sizes above 32767 negative, and
// the loader refuses those. Bit 0x20 of the last byte sets flipped.
bool tgaReadHeader(FILE* file, sImageTGA* info) {
    unsigned char header[kHeaderSize];
    if (std::fread(header, 1, kHeaderSize, file) != kHeaderSize) return false;
    info->type = header[2];
    info->width = static_cast<int16_t>(header[12] | (header[13] << 8));
    info->height = static_cast<int16_t>(header[14] | (header[15] << 8));
    info->pixelDepth = header[16];
    info->flipped = (header[17] & 0x20) ? 1 : 0;
    return true;
}

bool tgaReadRawPixels(FILE* file, sImageTGA* info) {
    const size_t mode = bytesPerPixel(info);
    const size_t total = pixelCount(info) * mode;
    if (std::fread(info->imageData, 1, total, file) != total) return false;
    if (mode >= 3)
        for (size_t i = 0; i < total; i += mode) swapRedAndBlue(info->imageData + i);
    return true;
}

// Each packet byte gives a count, its low seven bits plus one. With the top bit set, one value
// follows and is repeated; otherwise that many values follow. Example: 0x83 repeats the next value
// 4 times.
bool tgaReadRunLengthPixels(FILE* file, sImageTGA* info) {
    const size_t mode = bytesPerPixel(info);
    const size_t total = pixelCount(info);
    unsigned char value[4] = {};
    size_t remaining = 0;  // pixels left in the current packet
    bool run = false;
    for (size_t i = 0; i < total; i++) {
        if (remaining == 0) {
            unsigned char packet;
            if (std::fread(&packet, 1, 1, file) != 1) return false;
            remaining = size_t(packet & 0x7F) + 1;
            run = (packet & 0x80) != 0;
            if (run) {
                if (std::fread(value, 1, mode, file) != mode) return false;
                if (mode >= 3) swapRedAndBlue(value);
            }
        }
        if (!run) {
            if (std::fread(value, 1, mode, file) != mode) return false;
            if (mode >= 3) swapRedAndBlue(value);
        }
        std::memcpy(info->imageData + i * mode, value, mode);
        remaining--;
    }
    return true;
}

// Swaps row y with row height-1-y through a temporary row. With height 5, rows 0 and 4 swap, then
// rows 1 and 3, and row 2 stays.
bool tgaReverseRows(sImageTGA* info) {
    const size_t rowSize = size_t(info->width) * bytesPerPixel(info);
    // At least one byte, so a zero width does not read as a failed allocation.
    auto* row = static_cast<unsigned char*>(std::malloc(rowSize > 0 ? rowSize : 1));
    if (!row) return false;
    const int height = info->height;
    for (int y = 0; y < height / 2; y++) {
        unsigned char* top = info->imageData + size_t(y) * rowSize;
        unsigned char* bottom = info->imageData + size_t(height - 1 - y) * rowSize;
        std::memcpy(row, top, rowSize);
        std::memcpy(top, bottom, rowSize);
        std::memcpy(bottom, row, rowSize);
    }
    std::free(row);
    info->flipped = 0;
    return true;
}

sImageTGA* tgaImageLoadFile(const char* path) {
    auto* info = static_cast<sImageTGA*>(std::calloc(1, sizeof(sImageTGA)));
    if (!info) return nullptr;
    FILE* file = path ? std::fopen(path, "rb") : nullptr;
    if (!file) {
        info->status = kTGAStatusOpenFailed;
        return info;
    }
    auto finish = [&](int status) {
        std::fclose(file);
        info->status = status;
        return info;
    };

    if (!tgaReadHeader(file, info)) return finish(kTGAStatusReadError);
    if (info->type == 1) return finish(kTGAStatusColorMapped);
    if (info->type != 2 && info->type != 3 && info->type != 10) return finish(kTGAStatusUnsupported);
    // Negative sizes, and depths that are not 1 to 4 whole bytes, are not
    // images we can hold. A size of zero is an empty image.
    if (info->width < 0 || info->height < 0 || !supportedDepth(info->pixelDepth))
        return finish(kTGAStatusUnsupported);

    // The header's size must be backed by the file: raw pixels are stored
    // whole, and one run-length packet of at least two bytes covers at most
    // 128 pixels. A small file cannot make us allocate gigabytes.
    const long dataStart = std::ftell(file);
    std::fseek(file, 0, SEEK_END);
    const long fileEnd = std::ftell(file);
    std::fseek(file, dataStart, SEEK_SET);
    const size_t available = dataStart >= 0 && fileEnd > dataStart ? size_t(fileEnd - dataStart) : 0;
    // Raw data needs every pixel byte, and run-length data at least two bytes per 128 pixels.
    // Example: 1000 x 1000 run-length pixels need 7812 * 2 = 15624 bytes.
    const size_t needed = info->type == 10 ? pixelCount(info) / 128 * 2 : pixelCount(info) * bytesPerPixel(info);
    if (needed > available) return finish(kTGAStatusReadError);

    const size_t imageBytes = pixelCount(info) * bytesPerPixel(info);
    info->imageData = static_cast<unsigned char*>(std::malloc(imageBytes > 0 ? imageBytes : 1));
    if (!info->imageData) return finish(kTGAStatusNoMemory);

    const bool complete = info->type == 10 ? tgaReadRunLengthPixels(file, info) : tgaReadRawPixels(file, info);
    if (!complete) return finish(kTGAStatusReadError);
    std::fclose(file);

    info->status = kTGAStatusOK;
    // The pixels are already read when reversal fails, yet the status reports no memory.
    if (info->flipped && !tgaReverseRows(info)) info->status = kTGAStatusNoMemory;
    return info;
}

// Safe to call with null or with a struct whose load failed before imageData was allocated.
void tgaImageFree(sImageTGA* info) {
    if (!info) return;
    std::free(info->imageData);
    std::free(info);
}
