#pragma once
// Byte-buffer operations that the readers of the game's data files share: a
// repeating-key XOR that scrambles and unscrambles, gzip and zlib inflate and
// deflate, base32, COBS framing and a NUL-terminated range search. Each
// operation leaves its input alone and returns a new buffer, or nothing where
// the input cannot be transformed.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "FileIO.h"

// Largest output that inflating accepts. Data files are a few megabytes at
// most; a small damaged or hostile file must not inflate to gigabytes.
constexpr size_t kMaxInflatedBytes = size_t(64) << 20;

// XOR with the key repeated from its first character for the first byte.
// Applying it twice with the same key gives back the input. An empty key is
// refused (logged) and gives nothing; empty data gives empty data.
std::optional<Bytes> encrypt(const Bytes& data, std::string_view key);

// Inflates a gzip or zlib stream (the header kind is detected). Empty data
// gives empty data; a corrupt or truncated stream, or one whose output would
// exceed maxOutput, gives nothing.
std::optional<Bytes> gzipInflate(const Bytes& data, size_t maxOutput = kMaxInflatedBytes);
// Compresses into a gzip stream at the default level. Empty data gives empty
// data; nothing when the compressor cannot be started.
std::optional<Bytes> gzipDeflate(const Bytes& data);
// The same with a zlib header and trailer.
std::optional<Bytes> zlibInflate(const Bytes& data, size_t maxOutput = kMaxInflatedBytes);
std::optional<Bytes> zlibDeflate(const Bytes& data);

// Base32 with the alphabet "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567", upper case,
// without "=" fill: ceil(8 x bytes / 5) characters.
std::string base32String(const Bytes& data);
// The inverse. Letters are accepted in either case; nothing for text that is
// not pure ASCII, has a length that no byte count gives (length mod 8 of 1, 3
// or 6), holds a character outside the alphabet (including "="), or whose
// last character carries non-zero bits beyond the data.
std::optional<Bytes> dataWithBase32String(std::string_view text);

// Consistent Overhead Byte Stuffing: every run of up to 254 non-zero bytes
// preceded by its length plus 1, then one 0x00 delimiter. Empty data gives
// empty data.
Bytes encodeCOBS(const Bytes& data);
// The inverse: the bytes encodeCOBS was given. Decoding stops at the first
// 0x00 delimiter or at the end of the data. Empty data gives empty data;
// nothing when a code byte announces more bytes than follow before the
// delimiter or the end.
std::optional<Bytes> decodeCOBS(const Bytes& data);

// A range of bytes; location kNotFound means none.
struct ByteRange {
    static constexpr size_t kNotFound = SIZE_MAX;
    size_t location = kNotFound;
    size_t length = 0;
    bool operator==(const ByteRange&) const = default;
};
// The range from start up to, not including, the first zero byte at or after
// start; {kNotFound, 0} when start is negative, at or beyond the end, or when
// no zero byte follows.
ByteRange rangeOfNullTerminatedBytesFrom(const Bytes& data, int start);
