/*
 * Reads typed entries out of configuration dictionaries; each reader returns null or no value when
 * the container or the entry is missing or of another type. Also supplies case-blind text tests
 * and a version order that compares digit runs as numbers.
 */
#include "GameEngineAdsSupport.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <limits>

namespace ads {

namespace {
// Values that read as a number or a boolean.
bool isScalar(const Value& v) { return v.isNumber() || v.isBoolean() || v.isString(); }
}  // namespace

// A null or non-dictionary container is treated like a missing key.
const Value* dictionaryAt(const Value* dict, std::string_view key) {
    if (!dict || !dict->isDictionary()) return nullptr;
    const Value* v = dict->find(key);
    return v && v->isDictionary() ? v : nullptr;
}

const Value* arrayAt(const Value* dict, std::string_view key) {
    if (!dict || !dict->isDictionary()) return nullptr;
    const Value* v = dict->find(key);
    return v && v->isArray() ? v : nullptr;
}

std::optional<std::string> stringAt(const Value* dict, std::string_view key) {
    if (!dict || !dict->isDictionary()) return std::nullopt;
    const Value* v = dict->find(key);
    if (!v || !v->isString()) return std::nullopt;
    return v->asString();
}

std::optional<bool> boolAt(const Value* dict, std::string_view key) {
    if (!dict || !dict->isDictionary()) return std::nullopt;
    const Value* v = dict->find(key);
    if (!v || !isScalar(*v)) return std::nullopt;
    return v->boolValue();
}

std::optional<int> intAt(const Value* dict, std::string_view key) {
    if (!dict || !dict->isDictionary()) return std::nullopt;
    const Value* v = dict->find(key);
    if (!v || !isScalar(*v)) return std::nullopt;
    // Reals are clamped to int's range and then truncated toward zero, and NaN reads as 0; e.g.
    // 3.9 gives 3 and 1e12 gives 2147483647.
    if (v->isReal()) {
        double d = v->doubleValue();
        if (std::isnan(d)) return 0;
        d = std::clamp(d, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max()));
        return int(d);
    }
    // Other scalars go through the 64-bit integer reading and are then clamped, so 5000000000
    // gives 2147483647.
    int64_t i = v->intValue();
    return int(std::clamp<int64_t>(i, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

std::string lowercase(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool containsNoCase(std::string_view text, std::string_view part) {
    return lowercase(text).find(lowercase(part)) != std::string::npos;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    // Lowercasing keeps every byte, so strings of different sizes can never match, and the size
    // check skips the copies.
    return a.size() == b.size() && lowercase(a) == lowercase(b);
}

int compareVersions(std::string_view a, std::string_view b) {
    size_t i = 0, j = 0;
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            // Compare the digit runs as numbers of any length: skip leading
            // zeros, then the longer run is larger, else the first difference.
            size_t ai = i, bj = j;
            while (ai < a.size() && a[ai] == '0') ++ai;
            while (bj < b.size() && b[bj] == '0') ++bj;
            size_t ae = ai, be = bj;
            while (ae < a.size() && isDigit(a[ae])) ++ae;
            while (be < b.size() && isDigit(b[be])) ++be;
            // Leading zeros are already skipped, so the longer run is the larger number: for
            // "1.10" against "1.9" the runs "10" and "9" decide 1.
            if (ae - ai != be - bj) return ae - ai < be - bj ? -1 : 1;
            int c = a.substr(ai, ae - ai).compare(b.substr(bj, be - bj));
            if (c != 0) return c < 0 ? -1 : 1;
            i = ae;
            j = be;
            continue;
        }
        // Outside digit runs, characters compare byte by byte, so "1.0a" orders before "1.0b".
        if (a[i] != b[j]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]) ? -1 : 1;
        ++i;
        ++j;
    }
    // When one side runs out first, the longer string comes later: "1.2.1" follows "1.2", while
    // "01" equals "1" because the zeros are skipped.
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

}  // namespace ads
