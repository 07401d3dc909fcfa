#pragma once
// TGA image reading: uncompressed true colour (type 2), uncompressed grey
// (type 3) and run-length encoded true colour (type 10).

#include <cstdint>
#include <cstdio>

enum {
    kTGAStatusOK = 0,
    kTGAStatusOpenFailed = 1,
    kTGAStatusReadError = 2,  // header or pixel data missing or unreadable
    kTGAStatusColorMapped = 3,
    kTGAStatusNoMemory = 4,
    kTGAStatusUnsupported = 5,  // any other image type, pixel depth or size
};

struct sImageTGA {
    int32_t status;
    uint8_t type;
    uint8_t pixelDepth;  // bits per pixel
    int16_t width;
    int16_t height;
    unsigned char* imageData;  // width * height * pixelDepth / 8 bytes; null until allocated
    int32_t flipped;           // 1 while the rows are stored top-down
};

// Loads a TGA file; the status tells the outcome. Null only when the record
// itself cannot be allocated. Free the record with tgaImageFree whatever its
// status. 24- and 32-bit pixels come out in R, G, B(, A) order, the bottom row
// first.
sImageTGA* tgaImageLoadFile(const char* path);
// Frees the pixels and the record; null is ignored.
void tgaImageFree(sImageTGA* info);

// The steps of the reader. The read steps answer false when the file ends early
// or reports an error.
bool tgaReadHeader(FILE* file, sImageTGA* info);
bool tgaReadRawPixels(FILE* file, sImageTGA* info);
bool tgaReadRunLengthPixels(FILE* file, sImageTGA* info);
// Reverses the row order and clears flipped; false when the row buffer cannot
// be allocated.
bool tgaReverseRows(sImageTGA* info);
