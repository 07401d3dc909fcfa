#include "DataExtension.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "Log.h"

namespace {

// Window bits: 15 plus 32 accepts a gzip or a zlib header; 15 plus 16 writes
// a gzip wrapper; 15 alone is the zlib wrapper.
constexpr int kInflateDetectHeader = MAX_WBITS + 32;
constexpr int kDeflateGzipWrapper = MAX_WBITS + 16;
constexpr int kDeflateMemoryLevel = 8;
// The compressor's output grows by this much whenever it fills.
constexpr size_t kDeflateChunk = 16384;

std::optional<Bytes> inflateWith(const Bytes& data, int windowBits, size_t maxOutput) {
    if (data.empty()) return data;
    const size_t n = data.size();
    if (n > UINT_MAX) return std::nullopt;

    z_stream stream{};
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = static_cast<uInt>(n);
    if (inflateInit2(&stream, windowBits) != Z_OK) return std::nullopt;

    // Starts at one and a half times the input and grows by half the input,
    // so a level inflates with few reallocations; the vector's own capacity
    // grows geometrically underneath. A gzip stream ends with its length
    // (modulo 2^32): when that is larger and within what deflate can reach
    // from this input (1032 to 1), the output starts at it, one byte over,
    // and needs no growing at all. One byte beyond the limit lets an output
    // of exactly the limit reach its end marker; anything that fills that
    // byte is too large.
    const size_t step = n / 2;
    const size_t limit = maxOutput < SIZE_MAX ? maxOutput + 1 : maxOutput;
    size_t start = n + step;
    if (n >= 18 && data[0] == 0x1f && data[1] == 0x8b) {
        const size_t stated = size_t(data[n - 4]) | size_t(data[n - 3]) << 8 | size_t(data[n - 2]) << 16 |
                              size_t(data[n - 1]) << 24;
        if (stated >= start && stated / 1032 <= n) start = stated + 1;
    }
    Bytes out(std::min(start, limit));
    int status = Z_OK;
    bool tooLarge = false;
    while (true) {
        if (stream.total_out >= out.size()) {
            if (out.size() >= limit) tooLarge = true;
            if (step == 0 || tooLarge) break;
            out.resize(std::min(out.size() + step, limit));
        }
        const size_t produced = stream.total_out;
        const size_t room = std::min<size_t>(out.size() - produced, UINT_MAX);
        stream.next_out = out.data() + produced;
        stream.avail_out = static_cast<uInt>(room);
        status = inflate(&stream, Z_SYNC_FLUSH);
        if (status != Z_OK) break;
    }
    const size_t produced = stream.total_out;
    const bool closed = inflateEnd(&stream) == Z_OK;
    if (tooLarge || produced > maxOutput) {
        VMLog("inflate: output larger than %zu bytes refused", maxOutput);
        return std::nullopt;
    }
    if (status != Z_STREAM_END || !closed) return std::nullopt;
    out.resize(produced);
    return out;
}

std::optional<Bytes> deflateWith(const Bytes& data, int windowBits) {
    if (data.empty()) return data;
    if (data.size() > UINT_MAX) return std::nullopt;

    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, windowBits, kDeflateMemoryLevel,
                     Z_DEFAULT_STRATEGY) != Z_OK)
        return std::nullopt;
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = static_cast<uInt>(data.size());

    Bytes out;
    int status = Z_OK;
    do {
        if (stream.total_out >= out.size()) out.resize(out.size() + kDeflateChunk);
        const size_t produced = stream.total_out;
        stream.next_out = out.data() + produced;
        stream.avail_out = static_cast<uInt>(out.size() - produced);
        status = deflate(&stream, Z_FINISH);
    } while (status == Z_OK);
    const size_t produced = stream.total_out;
    deflateEnd(&stream);
    if (status != Z_STREAM_END) return std::nullopt;
    out.resize(produced);
    return out;
}

constexpr char kBase32Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";

// The 5-bit value of a base32 character, or -1.
int base32Value(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a';
    if (c >= '2' && c <= '7') return c - '2' + 26;
    return -1;
}

}  // namespace

std::optional<Bytes> encrypt(const Bytes& data, std::string_view key) {
    // The key ends at its first NUL, as a C string would.
    key = key.substr(0, key.find('\0'));
    if (key.empty()) {
        VMLog("encrypt: empty key");
        return std::nullopt;
    }
    Bytes out(data.size());
    const size_t keyLength = key.size();
    size_t k = 0;
    for (size_t i = 0; i < data.size(); ++i) {
        out[i] = data[i] ^ static_cast<uint8_t>(key[k]);
        if (++k == keyLength) k = 0;
    }
    return out;
}

std::optional<Bytes> gzipInflate(const Bytes& data, size_t maxOutput) {
    return inflateWith(data, kInflateDetectHeader, maxOutput);
}

std::optional<Bytes> gzipDeflate(const Bytes& data) { return deflateWith(data, kDeflateGzipWrapper); }

std::optional<Bytes> zlibInflate(const Bytes& data, size_t maxOutput) {
    return inflateWith(data, MAX_WBITS, maxOutput);
}

std::optional<Bytes> zlibDeflate(const Bytes& data) { return deflateWith(data, MAX_WBITS); }

std::string base32String(const Bytes& data) {
    std::string out;
    out.reserve((data.size() * 8 + 4) / 5);
    uint32_t buffer = 0;
    int bits = 0;
    for (uint8_t byte : data) {
        buffer = (buffer << 8) | byte;
        bits += 8;
        while (bits >= 5) {
            bits -= 5;
            out.push_back(kBase32Alphabet[(buffer >> bits) & 0x1F]);
        }
    }
    if (bits > 0) out.push_back(kBase32Alphabet[(buffer << (5 - bits)) & 0x1F]);
    return out;
}

std::optional<Bytes> dataWithBase32String(std::string_view text) {
    const size_t rest = text.size() % 8;
    if (rest == 1 || rest == 3 || rest == 6) return std::nullopt;
    Bytes out;
    out.reserve(text.size() * 5 / 8);
    uint32_t buffer = 0;
    int bits = 0;
    for (char ch : text) {
        const int v = base32Value(static_cast<unsigned char>(ch));
        if (v < 0) return std::nullopt;  // also every non-ASCII byte
        buffer = (buffer << 5) | uint32_t(v);
        bits += 5;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<uint8_t>(buffer >> bits));
        }
        buffer &= (1u << bits) - 1;  // keep only the bits not yet emitted
    }
    // Bits left over carry no data and must be zero.
    if (buffer != 0) return std::nullopt;
    return out;
}

Bytes encodeCOBS(const Bytes& data) {
    if (data.empty()) return data;
    Bytes out;
    out.reserve(data.size() + data.size() / 254 + 2);
    size_t codeIndex = 0;
    out.push_back(0);  // code of the first run, filled in when it ends
    uint8_t code = 1;
    for (uint8_t byte : data) {
        if (byte == 0) {
            out[codeIndex] = code;
            codeIndex = out.size();
            out.push_back(0);
            code = 1;
            continue;
        }
        out.push_back(byte);
        if (++code == 0xFF) {
            // A full run of 254 bytes: no implied zero follows it.
            out[codeIndex] = code;
            codeIndex = out.size();
            out.push_back(0);
            code = 1;
        }
    }
    out[codeIndex] = code;
    out.push_back(0);  // delimiter
    return out;
}

std::optional<Bytes> decodeCOBS(const Bytes& data) {
    if (data.empty()) return data;
    const size_t n = data.size();
    Bytes out;
    out.reserve(n);
    size_t i = 0;
    while (i < n && data[i] != 0) {
        const size_t code = data[i++];
        const size_t count = code - 1;
        if (count > n - i) return std::nullopt;
        // A zero inside a run means the frame ended early.
        if (std::memchr(data.data() + i, 0, count) != nullptr) return std::nullopt;
        out.insert(out.end(), data.begin() + std::ptrdiff_t(i), data.begin() + std::ptrdiff_t(i + count));
        i += count;
        // A run shorter than 254 bytes stood before a zero byte, unless it
        // was the last run of the frame.
        if (code != 0xFF && i < n && data[i] != 0) out.push_back(0);
    }
    return out;
}

ByteRange rangeOfNullTerminatedBytesFrom(const Bytes& data, int start) {
    if (start < 0 || size_t(start) >= data.size()) return {};
    const size_t from = size_t(start);
    const void* zero = std::memchr(data.data() + from, 0, data.size() - from);
    if (!zero) return {};
    const size_t end = size_t(static_cast<const uint8_t*>(zero) - data.data());
    return {from, end - from};
}
