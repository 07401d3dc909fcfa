/*
 * Decodes base64 by looking each character up in a table built at compile time. Each alphabet
 * character adds six bits, and each group of four characters emits three bytes. An "=" ends
 * decoding and flushes whatever the partial group holds. ccBase64DecodeToBuffer sizes a malloc
 * buffer from the input length and wraps base64Decode.
 */
#include "base64.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// Alphabet values run from 0 to 63, so 0xFF can never clash with a real value.
constexpr uint8_t kNotInAlphabet = 0xFF;

constexpr std::array<uint8_t, 256> makeDecodeTable() {
    constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::array<uint8_t, 256> table{};
    for (auto& entry : table) entry = kNotInAlphabet;
    for (int i = 0; i < 64; i++) table[static_cast<unsigned char>(alphabet[i])] = static_cast<uint8_t>(i);
    return table;
}

// Built once at compile time, so decoding is reentrant.
constexpr std::array<uint8_t, 256> kDecodeTable = makeDecodeTable();

}  // namespace

int base64Decode(const unsigned char* in, unsigned int inLength, unsigned char* out, unsigned int* outLength) {
    unsigned int written = 0;
    uint32_t bits = 0;
    int pending = 0;  // alphabet characters of the current group
    for (unsigned int i = 0; i < inLength; i++) {
        const unsigned char c = in[i];
        if (c == '=') {
            if (pending == 1) {
                std::fputs("base64Decode: encoding incomplete: at least 2 bits missing\n", stderr);
                *outLength = written;
                return 1;
            }
            if (pending == 3) {
                // Three characters hold 18 bits, which is two bytes plus 2 padding bits. Values
                // 19, 22 and 4 give 79236, so bits >> 10 is 77 and the low byte of bits >> 2 is
                // 97.
                out[written++] = static_cast<unsigned char>(bits >> 10);
                out[written++] = static_cast<unsigned char>(bits >> 2);
            } else if (pending == 2) {
                out[written++] = static_cast<unsigned char>(bits >> 4);
            }
            *outLength = written;
            return 0;
        }
        const uint8_t value = kDecodeTable[c];
        if (value == kNotInAlphabet) continue;  // line breaks, blanks
        bits = (bits << 6) | value;
        if (++pending == 4) {
            out[written++] = static_cast<unsigned char>(bits >> 16);
            out[written++] = static_cast<unsigned char>(bits >> 8);
            out[written++] = static_cast<unsigned char>(bits);
            bits = 0;
            pending = 0;
        }
    }
    // The bits of an incomplete last group without "=" are dropped.
    *outLength = written;
    return 0;
}

int ccBase64DecodeToBuffer(const unsigned char* in, unsigned int inLength, unsigned char** out) {
    if (!out) return 0;
    *out = nullptr;
    if (!in && inLength > 0) return 0;
    // Every four alphabet characters give three bytes and skipped characters give none, so 8
    // characters need at most 6 of the 7 bytes. The extra byte keeps the size above 0 for empty
    // input, and the size_t cast keeps inLength * 3 from wrapping.
    const size_t size = static_cast<size_t>(inLength) * 3 / 4 + 1;
    auto* buffer = static_cast<unsigned char*>(std::malloc(size));
    if (!buffer) return 0;
    unsigned int length = 0;
    if (base64Decode(in, inLength, buffer, &length) != 0) {
        std::fputs("Base64Utils: error decoding\n", stdout);
        std::fflush(stdout);
        std::free(buffer);
        return 0;
    }
    *out = buffer;
    return static_cast<int>(length);
}
