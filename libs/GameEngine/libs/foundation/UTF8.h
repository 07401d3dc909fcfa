#pragma once
// UTF-8 decoding and encoding. Malformed input (a byte that starts no
// sequence, a cut-off or overlong sequence, a surrogate or a value past
// U+10FFFF) reads as U+FFFD, one per byte it skips.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The code point that starts at in[i], moving i past it; i must be below
// in.size().
char32_t nextUTF8CodePoint(std::string_view in, size_t& i);

// The code points of the text.
std::vector<char32_t> decodeUTF8(std::string_view in);

// Appends the UTF-8 form of a code point (at most U+10FFFF).
void appendUTF8(std::string& out, char32_t cp);
