/*
 * Inflates zlib or gzip data held in memory into a malloc buffer that doubles as output arrives,
 * reads gzip files in doubling chunks, and unpacks CCZ files whose 16-byte header states the exact
 * output size. The in-memory entry points all funnel into ccInflateMemoryWithLimit with different
 * starting sizes and caps. Each path either hands its buffer to the caller through *out or frees
 * what it allocated and leaves *out null.
 */
#include "ZipUtils.h"

#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Assert.h"
#include "CCFileUtils.h"

namespace {

constexpr unsigned int kDefaultInitialSize = 256 * 1024;
constexpr unsigned int kGZipFirstChunk = 512 * 1024;
// 15 asks for the largest window, 32 KiB, so any stream zlib can write is accepted.
constexpr int kZlibAndGZipWindowBits = 15 + 32;  // automatic zlib or gzip header
// Magic at offset 0, a 16-bit zero at 4, a 16-bit value below 3 at 6, and the big-endian output
// length at 12.
constexpr size_t kCCZHeaderSize = 16;

uint16_t readBigEndian16(const unsigned char* p) { return uint16_t((p[0] << 8) | p[1]); }
uint32_t readBigEndian32(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

}  // namespace

int ccInflateMemoryWithLimit(const unsigned char* in, int inLength, unsigned char** out, unsigned int initialSize,
                             size_t maxSize) {
    // *out is cleared before any other check, so every later failure path leaves it null.
    if (!out) return 0;
    *out = nullptr;
    if (!in || inLength < 0) return 0;

    // A zero initial size becomes one byte so the first inflate call has room to write; the cap
    // still applies.
    size_t bufferSize = initialSize > 0 ? initialSize : 1;
    if (bufferSize > maxSize) bufferSize = maxSize;
    auto* buffer = static_cast<unsigned char*>(std::malloc(bufferSize));
    if (!buffer) return 0;

    z_stream stream{};
    stream.next_in = const_cast<Bytef*>(in);
    stream.avail_in = static_cast<uInt>(inLength);
    stream.next_out = buffer;
    stream.avail_out = static_cast<uInt>(bufferSize);
    if (inflateInit2(&stream, kZlibAndGZipWindowBits) != Z_OK) {
        std::free(buffer);
        return 0;
    }

    bool ok = false;
    for (;;) {
        const int err = inflate(&stream, Z_NO_FLUSH);
        if (err == Z_STREAM_END) {
            ok = true;
            break;
        }
        // Z_BUF_ERROR only means no progress was made this call; the checks below decide whether
        // output room or input ran out.
        if (err != Z_OK && err != Z_BUF_ERROR) break;  // data, memory, dictionary or stream error
        if (stream.avail_out > 0) {
            // Room is left but the input is spent: the stream ended before its end marker.
            if (stream.avail_in == 0) break;
            continue;
        }
        // The buffer is full: double it, up to the cap.
        if (bufferSize >= maxSize) break;
        size_t newSize = bufferSize * 2;
        if (newSize > maxSize) newSize = maxSize;
        auto* grown = static_cast<unsigned char*>(std::realloc(buffer, newSize));
        if (!grown) break;
        buffer = grown;
        // realloc may move the block, so next_out is rebuilt from the new base, just past the
        // bytes already written.
        stream.next_out = buffer + bufferSize;
        stream.avail_out = static_cast<uInt>(newSize - bufferSize);
        bufferSize = newSize;
    }
    // total_out is read before inflateEnd frees the stream state; a stream that decompresses to
    // nothing still succeeds with 0 and a live buffer.
    const size_t total = stream.total_out;
    inflateEnd(&stream);
    if (!ok) {
        std::free(buffer);
        return 0;
    }
    *out = buffer;
    return static_cast<int>(total);
}

int ccInflateMemoryWithInitialSize(const unsigned char* in, int inLength, unsigned char** out,
                                   unsigned int initialSize) {
    return ccInflateMemoryWithLimit(in, inLength, out, initialSize, kCCInflateMemoryMaxSize);
}

int ccInflateMemoryDefault(const unsigned char* in, int inLength, unsigned char** out) {
    return ccInflateMemoryWithInitialSize(in, inLength, out, kDefaultInitialSize);
}

int ccInflateGZipFile(const char* path, unsigned char** out) {
    VM_ASSERT_FN(out, "int ccInflateGZipFile(const char *, unsigned char **)",
                 "ccInflateGZipFile: invalid 'out' parameter");
    *out = nullptr;
    if (!path) return -1;
    gzFile file = gzopen(path, "rb");
    if (!file) return -1;

    // Before every read the buffer holds exactly total + chunk bytes, so gzread can always place
    // chunk bytes at buffer + total.
    size_t chunk = kGZipFirstChunk;
    auto* buffer = static_cast<unsigned char*>(std::malloc(chunk));
    size_t total = 0;
    bool ok = buffer != nullptr;
    while (ok) {
        const int got = gzread(file, buffer + total, static_cast<unsigned>(chunk));
        if (got < 0) {
            ok = false;
            break;
        }
        total += static_cast<size_t>(got);
        if (static_cast<size_t>(got) < chunk) {
            // The end of the data; a file cut short ends here too, and zlib
            // reports it as a buffer error.
            int err = Z_OK;
            gzerror(file, &err);
            ok = err == Z_OK;
            break;
        }
        if (total >= kCCInflateFileMaxSize) {
            // At the cap: any further byte makes the content too large.
            unsigned char probe;
            // A further gzread that returns 0 means the file ended exactly at the cap; any byte
            // read means the content is larger, and a negative result is an error.
            ok = gzread(file, &probe, 1) == 0;
            if (ok) {
                int err = Z_OK;
                gzerror(file, &err);
                ok = err == Z_OK;
            }
            break;
        }
        chunk *= 2;
        // Example: after 127.5 MiB has been read, the doubled chunk of 128 MiB is clamped to 0.5
        // MiB, so total lands exactly on the cap.
        if (total + chunk > kCCInflateFileMaxSize) chunk = kCCInflateFileMaxSize - total;
        auto* grown = static_cast<unsigned char*>(std::realloc(buffer, total + chunk));
        if (!grown) {
            ok = false;
            break;
        }
        buffer = grown;
    }
    gzclose(file);
    if (!ok) {
        std::free(buffer);
        return -1;
    }
    *out = buffer;
    return static_cast<int>(total);
}

int ccInflateCCZFile(const char* path, unsigned char** out) {
    VM_ASSERT_FN(out, "int ccInflateCCZFile(const char *, unsigned char **)",
                 "ccInflateCCZFile: invalid 'out' parameter");
    *out = nullptr;
    unsigned char* file = nullptr;
    const int64_t fileLength = ccLoadFileIntoMemory(path, &file);
    if (fileLength < 0) return -1;

    const bool headerOk = static_cast<size_t>(fileLength) >= kCCZHeaderSize && std::memcmp(file, "CCZ!", 4) == 0 &&
                          readBigEndian16(file + 4) == 0 && readBigEndian16(file + 6) < 3;
    const uint32_t length = headerOk ? readBigEndian32(file + 12) : 0;
    // The length is checked before allocating, so the header alone cannot request more than the
    // file cap.
    if (!headerOk || length > kCCInflateFileMaxSize) {
        std::free(file);
        return -1;
    }
    // A zero length still allocates one byte, so a null from malloc(0) is not mistaken for an
    // allocation failure.
    auto* buffer = static_cast<unsigned char*>(std::malloc(length > 0 ? length : 1));
    if (!buffer) {
        std::free(file);
        return -1;
    }
    uLongf destLength = length;
    const int err = uncompress(buffer, &destLength, file + kCCZHeaderSize,
                               static_cast<uLong>(fileLength) - kCCZHeaderSize);
    std::free(file);
    // The data must fill exactly the length the header states.
    if (err != Z_OK || destLength != length) {
        std::free(buffer);
        return -1;
    }
    *out = buffer;
    return static_cast<int>(length);
}
