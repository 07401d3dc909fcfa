/*
 * Decodes UTF-8 one code point at a time: the lead byte gives the sequence length, each
 * continuation byte is checked, and overlong, surrogate and out-of-range results are rejected.
 * decodeUTF8 loops this over the whole text, and appendUTF8 encodes in the other direction.
 */
#include "UTF8.h"

char32_t nextUTF8CodePoint(std::string_view in, size_t& i) {
    const auto c = static_cast<unsigned char>(in[i]);
    size_t extra = 0;
    char32_t cp = 0, least = 0;
    if (c < 0x80) {
        ++i;
        return c;
    } else if ((c & 0xE0) == 0xC0) {
        extra = 1, cp = c & 0x1F, least = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2, cp = c & 0x0F, least = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3, cp = c & 0x07, least = 0x10000;
    } else {
        ++i;
        return 0xFFFD;
    }
    // Every continuation byte must lie inside the text; for example, a three-byte lead with only
    // one byte after it fails here, since i + 2 is not below the size.
    bool ok = i + extra < in.size();
    for (size_t k = 1; ok && k <= extra; ++k) {
        const auto n = static_cast<unsigned char>(in[i + k]);
        if ((n & 0xC0) != 0x80)
            ok = false;
        else
            cp = (cp << 6) | (n & 0x3F);
    }
    // least rejects overlong forms. For example, C0 80 decodes to 0, which is below 0x80, so it
    // yields U+FFFD.
    if (!ok || cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return 0xFFFD;
    }
    i += extra + 1;
    return cp;
}

std::vector<char32_t> decodeUTF8(std::string_view in) {
    std::vector<char32_t> out;
    // Each code point uses at least one byte, so in.size() is an upper bound on the count.
    out.reserve(in.size());
    for (size_t i = 0; i < in.size();) out.push_back(nextUTF8CodePoint(in, i));
    return out;
}

void appendUTF8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}
