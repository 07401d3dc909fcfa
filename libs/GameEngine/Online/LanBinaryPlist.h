#pragma once
// A bounded reader of binary property lists from the network. It reads only
// data (dictionaries with string keys, arrays, strings, numbers, booleans,
// dates and data), never recurses deeper than asked, and refuses a list whose
// decoded form would grow past a byte budget, so a small datagram that names
// one object many times cannot blow up. Refusals name the reason.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "Value.h"

class LanBinaryPlist {
public:
    struct Limits {
        // Nesting levels of containers: 1 is a dictionary of plain values.
        int maxDepth = 1;
        // Bytes of the decoded value (text and data bytes, 16 per item).
        size_t maxDecodedBytes = 64 * 1024;
    };

    // The root object of the list, of any of the data types, or nothing with
    // the reason.
    static std::optional<Value> readObject(const uint8_t* data, size_t size, const Limits& limits,
                                           std::string* reason = nullptr);
    // The root dictionary of the list, or nothing with the reason.
    static std::optional<Value> readDictionary(const uint8_t* data, size_t size, const Limits& limits,
                                               std::string* reason = nullptr);

    // Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates
    // or values past U+10FFFF).
    static bool isValidUTF8(const uint8_t* data, size_t size);
};
