/*
 * Tests decodeUTF8 and appendUTF8. Well-formed sequences of one to four bytes decode to their code
 * points. Each byte of a malformed sequence, including overlongs, surrogates, truncations and
 * values past U+10FFFF, becomes one U+FFFD.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UTF8.h"

TEST(UTF8, DecodesWellFormedTextAndReplacesEachMalformedByte) {
    struct Case {
        const char* name;
        std::string in;
        std::vector<char32_t> out;
    };
    const Case cases[] = {
        {"ascii", "ab", {U'a', U'b'}},
        {"two to four bytes", "\xC3\xA9\xE2\x80\xA6\xF0\x9F\x98\x80", {0xE9, 0x2026, 0x1F600}},
        {"lone continuation", "\x80" "a", {0xFFFD, U'a'}},
        {"no lead byte", "\xF8\xFF", {0xFFFD, 0xFFFD}},
        {"cut off at the end", "a\xE2\x80", {U'a', 0xFFFD, 0xFFFD}},
        {"broken by a plain byte", "\xE2" "a", {0xFFFD, U'a'}},
        {"overlong", "\xC0\x80", {0xFFFD, 0xFFFD}},
        {"surrogate", "\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},
        {"past U+10FFFF", "\xF4\x90\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},
    };
    for (const Case& c : cases) EXPECT_EQ(decodeUTF8(c.in), c.out) << c.name;
}

TEST(UTF8, EncodingRoundTripsAtEachLengthBoundary) {
    std::string text;
    const std::vector<char32_t> cps{0, 0x7F, 0x80, 0x7FF, 0x800, 0xFFFF, 0x10000, 0x10FFFF};
    for (char32_t cp : cps) appendUTF8(text, cp);
    // Two code points at each encoded length: 2×1 + 2×2 + 2×3 + 2×4 = 20 bytes.
    EXPECT_EQ(text.size(), 2u + 4u + 6u + 8u);
    EXPECT_EQ(decodeUTF8(text), cps);
}
