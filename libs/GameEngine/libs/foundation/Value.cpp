/*
 * Implements Value's accessors and conversions over the variant _v. The as* readers return the
 * held alternative or a static empty one, so a type mismatch still gives a valid reference. The
 * *Value conversions coerce between numbers, booleans and strings, parsing strings with
 * leadingInteger and leadingDouble. Lookups fall back to a shared null, the mutable* accessors
 * replace other content with an empty container, and describe renders an indented text form.
 */
#include "Value.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {
// These statics back the fallback references returned below and live until program exit, so such a
// reference outlives the Value it was asked of.
const Value kNull;
const Value::Dictionary kEmptyDictionary;
const Value::Array kEmptyArray;
const std::string kEmptyString;
const Value::Data kEmptyData;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
}  // namespace

const Value::Dictionary& Value::asDictionary() const {
    if (auto* d = std::get_if<Dictionary>(&_v)) return *d;
    return kEmptyDictionary;
}
const Value::Array& Value::asArray() const {
    if (auto* a = std::get_if<Array>(&_v)) return *a;
    return kEmptyArray;
}
const std::string& Value::asString() const {
    if (auto* s = std::get_if<std::string>(&_v)) return *s;
    return kEmptyString;
}
const Value::Data& Value::asData() const {
    if (auto* d = std::get_if<Data>(&_v)) return *d;
    return kEmptyData;
}
Value::Date Value::asDate() const {
    if (auto* d = std::get_if<Date>(&_v)) return *d;
    return Date{};
}

// Takes only the longest prefix shaped like a decimal number (blanks, sign, digits with an
// optional point, and an exponent only if it has digits) and hands that to strtod. Forms strtod
// alone would accept, such as "0x1A" or "inf", therefore read as 0 or stop early. Examples: "
// 2.5e3x" gives 2500 and "1e" gives 1.
double leadingDouble(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    bool digits = false;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') { ++i; digits = true; }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') { ++i; digits = true; }
    }
    if (!digits) return 0.0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        if (j < text.size() && text[j] >= '0' && text[j] <= '9') {
            while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j;
            i = j;
        }
    }
    std::string number(text.substr(start, i - start));
    return std::strtod(number.c_str(), nullptr);
}

// Reads blanks, a sign and decimal digits, stopping at the first other character, and saturates
// instead of overflowing. "99999999999999999999" gives INT64_MAX, and "-9223372036854775808" gives
// INT64_MIN exactly because the negative limit is one larger.
int64_t leadingInteger(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    uint64_t magnitude = 0;
    const uint64_t limit = negative ? uint64_t(std::numeric_limits<int64_t>::max()) + 1
                                    : uint64_t(std::numeric_limits<int64_t>::max());
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        uint64_t digit = uint64_t(text[i++] - '0');
        // Checks that magnitude*10 + digit stays within limit without computing it. With limit
        // 9223372036854775807, magnitude 922337203685477580 and digit 8, (limit-8)/10 is
        // 922337203685477579, so the value clamps; with digit 7 it fits.
        if (magnitude > (limit - digit) / 10) { magnitude = limit; break; }  // saturate
        magnitude = magnitude * 10 + digit;
    }
    // Negating int64_t(limit) would overflow when limit is 2^63, so that case returns INT64_MIN
    // directly.
    if (negative) return magnitude == limit ? std::numeric_limits<int64_t>::min() : -int64_t(magnitude);
    return int64_t(magnitude);
}

int64_t Value::intValue() const {
    switch (type()) {
        case Type::Integer: return std::get<int64_t>(_v);
        case Type::Real: {
            double d = std::get<double>(_v);
            if (!std::isfinite(d)) return 0;
            // This literal is 2^63 as a double. Converting it or anything beyond it to int64_t is
            // undefined, so both ends clamp. Inside that range the cast truncates toward zero, so
            // -2.7 gives -2.
            if (d >= 9.2233720368547758e18) return std::numeric_limits<int64_t>::max();
            if (d <= -9.2233720368547758e18) return std::numeric_limits<int64_t>::min();
            return static_cast<int64_t>(d);
        }
        case Type::Boolean: return std::get<bool>(_v) ? 1 : 0;
        // "12.9" gives 12 and "abc" gives 0.
        case Type::String: return leadingInteger(std::get<std::string>(_v));
        default: return 0;
    }
}

double Value::doubleValue() const {
    switch (type()) {
        case Type::Integer: return static_cast<double>(std::get<int64_t>(_v));
        case Type::Real: return std::get<double>(_v);
        case Type::Boolean: return std::get<bool>(_v) ? 1.0 : 0.0;
        case Type::String: return leadingDouble(std::get<std::string>(_v));
        default: return 0.0;
    }
}

bool Value::boolValue() const {
    switch (type()) {
        case Type::Integer: return std::get<int64_t>(_v) != 0;
        case Type::Real: return std::get<double>(_v) != 0.0;
        case Type::Boolean: return std::get<bool>(_v);
        case Type::String: {
            // "YES", "true", "Y", "T" or a number with a non-zero digit read as YES.
            const std::string& s = std::get<std::string>(_v);
            size_t i = 0;
            while (i < s.size() && isBlank(s[i])) ++i;
            if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
            while (i < s.size() && s[i] == '0') ++i;
            if (i >= s.size()) return false;
            char c = s[i];
            return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
        }
        default: return false;
    }
}

std::string Value::stringValue() const {
    switch (type()) {
        case Type::String: return std::get<std::string>(_v);
        case Type::Integer: return std::to_string(std::get<int64_t>(_v));
        case Type::Real: {
            char buf[64];
            // Without a precision, to_chars writes the shortest text that reads back to the same
            // double, so 0.1 becomes "0.1".
            auto res = std::to_chars(buf, buf + sizeof buf, std::get<double>(_v));
            return std::string(buf, res.ptr);
        }
        case Type::Boolean: return std::get<bool>(_v) ? "1" : "0";
        default: return std::string();
    }
}

const Value* Value::find(std::string_view key) const {
    auto* d = std::get_if<Dictionary>(&_v);
    if (!d) return nullptr;
    auto it = d->find(key);
    return it == d->end() ? nullptr : &it->second;
}

const Value& Value::operator[](std::string_view key) const {
    const Value* v = find(key);
    return v ? *v : kNull;
}

const Value& Value::operator[](size_t index) const {
    auto* a = std::get_if<Array>(&_v);
    if (!a || index >= a->size()) return kNull;
    return (*a)[index];
}

size_t Value::size() const {
    if (auto* a = std::get_if<Array>(&_v)) return a->size();
    if (auto* d = std::get_if<Dictionary>(&_v)) return d->size();
    return 0;
}

Value::Dictionary& Value::mutableDictionary() {
    // Any other content, including an array, is discarded here, so calling this on the wrong kind
    // of value empties it.
    if (!std::holds_alternative<Dictionary>(_v)) _v = Dictionary();
    return std::get<Dictionary>(_v);
}

Value::Array& Value::mutableArray() {
    if (!std::holds_alternative<Array>(_v)) _v = Array();
    return std::get<Array>(_v);
}

void Value::erase(std::string_view key) {
    if (auto* d = std::get_if<Dictionary>(&_v)) {
        auto it = d->find(key);
        if (it != d->end()) d->erase(it);
    }
}

std::string Value::describe() const {
    std::string out;
    describeInto(out, 0);
    return out;
}

// Nested containers open on the current line, and each member is indented two spaces past the
// enclosing pad; empty ones print as {} or []. Strings are quoted without escaping.
void Value::describeInto(std::string& out, int indent) const {
    const std::string pad(size_t(indent) * 2, ' ');
    switch (type()) {
        case Type::Null: out += "null"; break;
        case Type::Dictionary: {
            const auto& d = std::get<Dictionary>(_v);
            if (d.empty()) { out += "{}"; break; }
            out += "{\n";
            for (const auto& [k, v] : d) {
                out += pad + "  " + k + " = ";
                v.describeInto(out, indent + 1);
                out += "\n";
            }
            out += pad + "}";
            break;
        }
        case Type::Array: {
            const auto& a = std::get<Array>(_v);
            if (a.empty()) { out += "[]"; break; }
            out += "[\n";
            for (const auto& v : a) {
                out += pad + "  ";
                v.describeInto(out, indent + 1);
                out += "\n";
            }
            out += pad + "]";
            break;
        }
        case Type::String: out += "\"" + std::get<std::string>(_v) + "\""; break;
        case Type::Integer:
        case Type::Real: out += stringValue(); break;
        case Type::Boolean: out += std::get<bool>(_v) ? "true" : "false"; break;
        case Type::Date: out += std::get<Date>(_v).iso8601(); break;
        case Type::Data: {
            static const char* hex = "0123456789abcdef";
            const auto& d = std::get<Data>(_v);
            out += "<";
            for (size_t i = 0; i < d.size(); ++i) {
                // Bytes 01 02 03 04 05 print as <01020304 05>.
                if (i && i % 4 == 0) out += ' ';
                out += hex[d[i] >> 4];
                out += hex[d[i] & 15];
            }
            out += ">";
            break;
        }
    }
}

std::string Value::Date::iso8601() const {
    // Civil date from days since the Unix epoch (proleptic Gregorian calendar).
    const int64_t total = static_cast<int64_t>(std::floor(unixSeconds()));
    // Division truncates toward zero, so before the epoch secs comes out negative and is moved
    // into the previous day. For example, -1 becomes day -1 at 86399 seconds, which is 1969-12-31
    // 23:59:59.
    int64_t days = total / 86400;
    int64_t secs = total % 86400;
    if (secs < 0) { secs += 86400; --days; }
    // 719468 shifts the count from 1970-01-01 to 0000-03-01, so each 146097-day era of 400 years
    // starts on March 1 and the leap day falls at the end of each year. The adjusted numerator
    // below makes the era division floor for negative counts.
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t doe = days - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t day = doy - (153 * mp + 2) / 5 + 1;
    // mp counts months from March (0) to February (11), so January and February belong to the next
    // year.
    const int64_t month = mp < 10 ? mp + 3 : mp - 9;
    const int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    char buf[96];
    std::snprintf(buf, sizeof buf, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lldZ", (long long)year, (long long)month,
                  (long long)day, (long long)(secs / 3600), (long long)(secs / 60 % 60), (long long)(secs % 60));
    return buf;
}
