#pragma once
// Inflating zlib and gzip data in memory, and reading gzip and CCZ files.
// Every result lives in a new malloc buffer that the caller frees with free().

#include <cstddef>

// Inflating data in memory produces at most 2^30 bytes: lengths are signed
// 32-bit, and the buffer doubles.
inline constexpr std::size_t kCCInflateMemoryMaxSize = std::size_t(1) << 30;

// Reading a gzip or CCZ file produces at most this, so that a small damaged or
// hostile file cannot claim gigabytes. It leaves room for the largest texture
// the engine loads (4096 x 4096 RGBA8888 with its mipmaps, about 85 MiB).
inline constexpr std::size_t kCCInflateFileMaxSize = std::size_t(128) << 20;

// Inflates a zlib or gzip stream (the header kind is detected) into a buffer
// that starts at initialSize bytes and doubles while more room is needed, up
// to kCCInflateMemoryMaxSize. Returns the output length, or 0 with *out null
// on failure.
int ccInflateMemoryWithInitialSize(const unsigned char* in, int inLength, unsigned char** out,
                                   unsigned int initialSize);
// The same with a smaller cap, for data whose size is known to be modest:
// more than maxSize bytes of output is a failure.
int ccInflateMemoryWithLimit(const unsigned char* in, int inLength, unsigned char** out, unsigned int initialSize,
                             std::size_t maxSize);
// The same with an initial buffer of 256 KiB.
int ccInflateMemoryDefault(const unsigned char* in, int inLength, unsigned char** out);

// The whole uncompressed content of a gzip file, or -1 with *out null.
int ccInflateGZipFile(const char* path, unsigned char** out);
// The uncompressed content of a CCZ file ("CCZ!" header and one zlib stream),
// or -1 with *out null.
int ccInflateCCZFile(const char* path, unsigned char** out);
