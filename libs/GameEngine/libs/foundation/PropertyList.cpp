/*
 * Reads property lists into Value and writes Value back out as XML or binary. parse tries a
 * hand-written reader first when the bytes contain a plist element; that reader accepts only the
 * plain forms our writer produces and returns nothing on anything else, so libplist then reads the
 * whole text and converts its tree with convert. The streamed overloads hand each element of one
 * named root array to a callback: the quick reader does this while reading, and the libplist path
 * does it after parsing, calling restart first if the quick reader had already handed some out.
 * XML output is built as text directly, while binary output goes through a libplist tree.
 */
#include "PropertyList.h"
#include "PropertyListReaders.h"

#include <plist/plist.h>

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <system_error>

namespace PropertyList {
namespace {

// Lets PlistPtr free a libplist tree on every return path; a null tree is skipped.
struct PlistDeleter {
    void operator()(plist_t p) const { if (p) plist_free(p); }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

// Nesting deeper than this is refused rather than risking the stack.
constexpr int kMaxDepth = 512;

// Recursive, with depth counting nesting levels. An unknown node type or nesting past kMaxDepth
// fails the whole conversion, and containers assign out only after all of their children have
// converted.
bool convert(plist_t node, Value& out, int depth) {
    if (depth > kMaxDepth) return false;
    switch (plist_get_node_type(node)) {
        case PLIST_BOOLEAN: {
            uint8_t b = 0;
            plist_get_bool_val(node, &b);
            out = Value(b != 0);
            return true;
        }
        case PLIST_UINT: {
            uint64_t u = 0;
            plist_get_uint_val(node, &u);
            // Unsigned integers are stored as signed 64-bit; toPlist casts back the same way, so
            // the bit pattern round-trips.
            out = Value(static_cast<int64_t>(u));
            return true;
        }
        case PLIST_REAL: {
            double d = 0;
            plist_get_real_val(node, &d);
            out = Value(d);
            return true;
        }
        case PLIST_STRING: {
            // By pointer and length: a string may hold a NUL character, which
            // libplist's copying getter refuses with an assertion.
            uint64_t length = 0;
            const char* s = plist_get_string_ptr(node, &length);
            out = Value(s ? std::string(s, length) : std::string());
            return true;
        }
        case PLIST_KEY: {
            char* s = nullptr;
            plist_get_key_val(node, &s);
            out = Value(std::string(s ? s : ""));
            std::free(s);
            return true;
        }
        case PLIST_DATA: {
            char* d = nullptr;
            uint64_t len = 0;
            plist_get_data_val(node, &d, &len);
            // The bytes are copied into the Value, and then the buffer libplist allocated is
            // freed.
            Value::Data bytes(reinterpret_cast<uint8_t*>(d), reinterpret_cast<uint8_t*>(d) + len);
            std::free(d);
            out = Value(std::move(bytes));
            return true;
        }
        case PLIST_DATE: {
            int32_t sec = 0, usec = 0;
            plist_get_date_val(node, &sec, &usec);
            // Seconds and microseconds are combined into one double: for example, sec 10 and usec
            // 500000 give 10.5.
            out = Value(Value::Date{double(sec) + double(usec) / 1e6});
            return true;
        }
        case PLIST_ARRAY: {
            Value::Array array;
            uint32_t n = plist_array_get_size(node);
            // The array is sized first, so each element is converted in place at its slot.
            array.resize(n);
            for (uint32_t i = 0; i < n; ++i)
                if (!convert(plist_array_get_item(node, i), array[i], depth + 1)) return false;
            out = Value(std::move(array));
            return true;
        }
        case PLIST_DICT: {
            Value::Dictionary dict;
            plist_dict_iter it = nullptr;
            plist_dict_new_iter(node, &it);
            bool ok = true;
            while (it) {
                char* key = nullptr;
                plist_t item = nullptr;
                plist_dict_next_item(node, it, &key, &item);
                // A null item marks the end of the iteration; the key handed out with it is freed
                // anyway.
                if (!item) { std::free(key); break; }
                Value v;
                ok = convert(item, v, depth + 1);
                // insert_or_assign means a key seen again replaces the earlier value.
                if (ok) dict.insert_or_assign(std::string(key ? key : ""), std::move(v));
                std::free(key);
                if (!ok) break;
            }
            // The iterator is freed on both success and failure, because the loop only breaks out
            // of itself.
            std::free(it);
            if (!ok) return false;
            out = Value(std::move(dict));
            return true;
        }
        case PLIST_UID: {
            uint64_t u = 0;
            plist_get_uid_val(node, &u);
            // UIDs carry no separate type in Value and are read as integers.
            out = Value(static_cast<int64_t>(u));
            return true;
        }
        default: return false;
    }
}

// Callers may pass a null error pointer when they do not want the text.
void setError(std::string* error, const char* text) {
    if (error) *error = text;
}

bool looksLikeBinary(const char* data, size_t length) {
    return length >= 8 && std::memcmp(data, "bplist00", 8) == 0;
}

// Whether the bytes look like an XML plist; libplist's XML reader accepts
// other text too eagerly, so require the plist element.
bool looksLikeXML(const char* data, size_t length) {
    // A plain substring search anywhere in the bytes, not only at the start.
    std::string_view s(data, length);
    return s.find("<plist") != std::string_view::npos;
}

// Whether a string object of a binary plist holds a NUL character. libplist
// stops the process with an assertion when it hands out such a text as a
// dictionary key, so these lists are refused before libplist reads them. The
// trailer and offset table are read as libplist reads them; a list whose
// layout does not hold together is left for libplist to refuse.
bool binaryHasNulInString(const unsigned char* data, size_t length) {
    // At least the 8-byte header plus the 32-byte trailer is needed. Within the trailer, byte 6 is
    // the offset width, and the object count and offset-table position are big-endian 64-bit
    // values at bytes 8 and 24.
    if (length < 8 + 32) return false;
    const unsigned char* trailer = data + length - 32;
    auto readBE = [](const unsigned char* p, size_t n) {
        uint64_t v = 0;
        for (size_t i = 0; i < n; ++i) v = (v << 8) | p[i];
        return v;
    };
    const size_t offsetSize = trailer[6];
    const uint64_t objectCount = readBE(trailer + 8, 8);
    const uint64_t tableOffset = readBE(trailer + 24, 8);
    const size_t end = length - 32;
    // The checks use division so that objectCount times offsetSize cannot overflow; they ensure
    // the whole offset table lies before the trailer.
    if (offsetSize == 0 || offsetSize > 8 || tableOffset >= end || objectCount > (end - tableOffset) / offsetSize)
        return false;
    for (uint64_t i = 0; i < objectCount; ++i) {
        const uint64_t offset = readBE(data + tableOffset + i * offsetSize, offsetSize);
        if (offset >= end) continue;
        const unsigned marker = data[offset];
        // The high nibble of a marker gives the object kind: 0x5 marks a one-byte-per-character
        // string and 0x6 a two-byte one. The low nibble is the length, unless it is 0xF.
        const unsigned kind = marker >> 4;
        if (kind != 0x5 && kind != 0x6) continue;
        uint64_t count = marker & 0xF;
        uint64_t start = offset + 1;
        // With a low nibble of 0xF, the length follows as an integer object whose own low nibble n
        // gives 2^n bytes: for example, 0x11 means two bytes.
        if (count == 0xF) {
            if (start >= end || (data[start] >> 4) != 0x1) continue;
            const size_t bytes = size_t(1) << (data[start] & 0xF);
            if (bytes > 8 || bytes > end - start - 1) continue;
            count = readBE(data + start + 1, bytes);
            start += 1 + bytes;
        }
        const uint64_t unit = kind == 0x5 ? 1 : 2;
        // The string must lie within the data, or it is skipped.
        if (start > end || count > (end - start) / unit) continue;
        for (uint64_t c = 0; c < count; ++c) {
            const unsigned char* ch = data + start + c * unit;
            // In a two-byte string, only a unit whose two bytes are both zero counts as a NUL.
            if (ch[0] == 0 && (unit == 1 || ch[1] == 0)) return true;
        }
    }
    return false;
}


// The quick reader: the XML plists our tools write (levels, models,
// characters, menus) hold only dictionaries, arrays, keys, plain strings,
// integers, reals and booleans. Building values straight from such text
// takes a fraction of libplist's time (it builds its own tree, which is then
// copied into values). Any form beyond that (entities, comments, CDATA, data,
// dates, duplicate keys, numbers in other spellings, control or non-ASCII
// characters, a different document frame) makes it give up, and libplist
// reads the text instead, so what a list reads as never depends on which
// reader took it.
class PlainXMLReader {
public:
    // handedOut is a reference to the caller's counter, so the count of streamed elements survives
    // even when reading fails partway through.
    PlainXMLReader(const char* data, size_t length, const StreamedArray* streamed, size_t& handedOut)
        : _p(data), _end(data + length), _streamed(streamed), _handedOut(handedOut) {}

    // Returns nullopt on the first deviation from the plain form, and the caller then falls back
    // to libplist.
    std::optional<Value> read() {
        skipBlanks();
        // The frame as our writer makes it: a declaration and a doctype,
        // both plain, then the plist element with plain attributes.
        if (consume("<?xml") && !attributes("?>")) return std::nullopt;
        skipBlanks();
        if (consume("<!DOCTYPE ")) {
            for (;;) {
                skipBlanks();
                if (consume(">")) break;
                // Doctype tokens are either quoted texts or bare words of letters.
                if (!(consume("\"") ? quoted() : word())) return std::nullopt;
            }
            skipBlanks();
        }
        if (!consume("<plist") || !attributes(">")) return std::nullopt;
        skipBlanks();
        Value root;
        if (!readValue(root, 0)) return std::nullopt;
        skipBlanks();
        if (!consume("</plist>")) return std::nullopt;
        skipBlanks();
        // Any byte left after the closing tag, other than blanks, makes the reader give up.
        if (_p != _end) return std::nullopt;
        return root;
    }

private:
    const char* _p;
    const char* _end;
    const StreamedArray* _streamed;
    size_t& _handedOut;

    static bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }
    static bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

    // The blank or '>' that ends the word is required but not consumed, so the caller's loop sees
    // it next.
    bool word() {
        const char* start = _p;
        while (_p < _end && isLetter(*_p)) ++_p;
        return _p > start && _p < _end && (isBlank(*_p) || *_p == '>');
    }
    // The rest of a quoted text after its opening quote: printable ASCII
    // without markup, then the closing quote.
    bool quoted() {
        while (_p < _end && *_p != '"') {
            const unsigned char c = static_cast<unsigned char>(*_p);
            // Markup characters, '?' and '[' are refused, so processing instructions and internal
            // subsets inside quotes fall back to libplist.
            if (c < 0x20 || c >= 0x7F || c == '<' || c == '>' || c == '&' || c == '?' || c == '[') return false;
            ++_p;
        }
        return consume("\"");
    }
    // Blank-separated name="value" pairs up to the end of the tag.
    bool attributes(std::string_view close) {
        for (;;) {
            const char* before = _p;
            skipBlanks();
            if (consume(close)) return true;
            if (_p == before || _p == _end || !isLetter(*_p)) return false;  // a blank must come first
            while (_p < _end && isLetter(*_p)) ++_p;
            if (!consume("=\"") || !quoted()) return false;
        }
    }
    void skipBlanks() {
        while (_p < _end && isBlank(*_p)) ++_p;
    }
    bool startsWith(std::string_view s) const {
        // The length is compared first, so memcmp never reads past _end.
        return size_t(_end - _p) >= s.size() && std::memcmp(_p, s.data(), s.size()) == 0;
    }
    bool consume(std::string_view s) {
        if (!startsWith(s)) return false;
        _p += s.size();
        return true;
    }

    // The text up to the next '<', which must open `close`. Only printable
    // ASCII, tabs and line feeds are taken as they are.
    bool readText(std::string_view close, std::string_view& text) {
        const char* start = _p;
        while (_p < _end) {
            const unsigned char c = static_cast<unsigned char>(*_p);
            if (c == '<') break;
            // The text must end at a '<' that begins exactly the closing tag. Any nested markup,
            // entity or stray control character therefore fails the read. The text is a view into
            // the input and is copied only when stored.
            if (c == '&' || c >= 0x7F || (c < 0x20 && c != '\t' && c != '\n')) return false;
            ++_p;
        }
        text = std::string_view(start, size_t(_p - start));
        return consume(close);
    }

    // "-"? digits, at most 18 of them, so the value fits without overflow,
    // and no leading zero (libplist reads those as octal).
    static bool integerText(std::string_view t, int64_t& out) {
        size_t i = 0;
        const bool negative = !t.empty() && t[0] == '-';
        if (negative) ++i;
        // 18 digits keep the value below 10^18, within int64. "0" and "-0" pass, but "007" fails,
        // and so does a lone "-".
        if (i == t.size() || t.size() - i > 18 || (t[i] == '0' && t.size() - i > 1)) return false;
        int64_t v = 0;
        for (; i < t.size(); ++i) {
            if (t[i] < '0' || t[i] > '9') return false;
            v = v * 10 + (t[i] - '0');
        }
        out = negative ? -v : v;
        return true;
    }

    // "-"? digits ("." digits)? (("e" | "E") ("+" | "-")? digits)?, read
    // correctly rounded as the C library's conversion does.
    static bool realText(std::string_view t, double& out) {
        size_t i = 0;
        if (i < t.size() && t[i] == '-') ++i;
        auto digits = [&] {
            const size_t from = i;
            while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
            return i > from;
        };
        if (!digits()) return false;
        if (i < t.size() && t[i] == '.') {
            ++i;
            if (!digits()) return false;
        }
        if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
            ++i;
            if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
            if (!digits()) return false;
        }
        // The syntax is checked by hand before from_chars runs, so forms from_chars accepts but
        // the grammar does not, such as "inf", never pass. Texts over 64 characters, out-of-range
        // results and non-finite values fall back as well.
        if (i != t.size() || t.size() > 64) return false;
        const auto res = std::from_chars(t.data(), t.data() + t.size(), out);
        return res.ec == std::errc() && res.ptr == t.data() + t.size() && std::isfinite(out);
    }

    // The root's streamed array: each element goes out as soon as it is read.
    bool streamArray(int depth) {
        // The caller has already checked that "<array>" follows. Each element is counted before it
        // is handed out, so handedOut tells the caller whether restart is needed.
        consume("<array>");
        for (;;) {
            skipBlanks();
            if (consume("</array>")) return true;
            Value element;
            if (!readValue(element, depth + 1)) return false;
            ++_handedOut;
            _streamed->element(std::move(element));
        }
    }

    bool readValue(Value& out, int depth) {
        if (depth > kMaxDepth) return false;
        if (consume("<dict>")) {
            Value::Dictionary dict;
            for (;;) {
                skipBlanks();
                if (consume("</dict>")) break;
                std::string_view key;
                if (!consume("<key>") || !readText("</key>", key)) return false;
                skipBlanks();
                const size_t before = dict.size();
                // Our writer sorts the keys, so each goes at the end.
                auto it = dict.emplace_hint(dict.end(), std::string(key), Value());
                // Because emplace_hint does not replace an existing key, an unchanged size means a
                // duplicate, and the reader gives up rather than choose which value wins.
                if (dict.size() == before) return false;  // a duplicate key
                // Streaming applies only to the named key of the root dictionary, and only when it
                // holds a non-empty array; "<array/>" reads normally. The entry stays in the
                // result as an empty array.
                if (depth == 0 && _streamed && key == _streamed->key && startsWith("<array>")) {
                    if (!streamArray(depth + 1)) return false;
                    it->second = Value(Value::Array());
                    continue;
                }
                if (!readValue(it->second, depth + 1)) return false;
            }
            out = Value(std::move(dict));
            return true;
        }
        if (consume("<array>")) {
            Value::Array array;
            for (;;) {
                skipBlanks();
                if (consume("</array>")) break;
                array.emplace_back();
                if (!readValue(array.back(), depth + 1)) return false;
            }
            out = Value(std::move(array));
            return true;
        }
        std::string_view text;
        if (consume("<string>")) {
            if (!readText("</string>", text)) return false;
            out = Value(std::string(text));
            return true;
        }
        if (consume("<integer>")) {
            int64_t i = 0;
            if (!readText("</integer>", text) || !integerText(text, i)) return false;
            // Stored as long long, the integer type Value is built from here.
            out = Value(static_cast<long long>(i));
            return true;
        }
        if (consume("<real>")) {
            double d = 0;
            if (!readText("</real>", text) || !realText(text, d)) return false;
            out = Value(d);
            return true;
        }
        if (consume("<true/>")) {
            out = Value(true);
            return true;
        }
        if (consume("<false/>")) {
            out = Value(false);
            return true;
        }
        if (consume("<dict/>")) {
            out = Value(Value::Dictionary());
            return true;
        }
        if (consume("<array/>")) {
            out = Value(Value::Array());
            return true;
        }
        return false;
    }
};
}  // namespace

// The counter is reset first, so a caller always sees the count from this call alone.
std::optional<Value> parsePlainXML(const char* data, size_t length, const StreamedArray* streamed, size_t& handedOut) {
    handedOut = 0;
    // libplist refuses any NUL character in XML.
    if (!data || length > kMaxPlistBytes || std::memchr(data, 0, length)) return std::nullopt;
    return PlainXMLReader(data, length, streamed, handedOut).read();
}

std::optional<Value> parsePlainXML(const char* data, size_t length) {
    size_t handedOut = 0;
    return parsePlainXML(data, length, nullptr, handedOut);
}

// The quick reader is tried only when the bytes contain "<plist"; binary lists and anything the
// quick reader rejects go to libplist in full.
std::optional<Value> parse(const void* data, size_t length, std::string* error) {
    const char* text = static_cast<const char*>(data);
    // What libplist refuses or reads in other forms is left to it whole.
    if (data && length > 0 && looksLikeXML(text, length))
        if (std::optional<Value> quick = parsePlainXML(text, length)) return quick;
    return parseWithLibplist(data, length, error);
}

std::optional<Value> parse(const void* data, size_t length, std::string* error, const StreamedArray& streamed) {
    const char* text = static_cast<const char*>(data);
    size_t handedOut = 0;
    if (data && length > 0 && looksLikeXML(text, length))
        if (std::optional<Value> quick = parsePlainXML(text, length, &streamed, handedOut)) return quick;
    // The quick reader may have handed out elements before giving up. restart lets the consumer
    // drop them, because the libplist pass below hands every element out again.
    if (handedOut > 0 && streamed.restart) streamed.restart();
    std::optional<Value> value = parseWithLibplist(data, length, error);
    // Matching the quick reader, the streamed array's elements go to the callback after parsing,
    // and the entry is left as an empty array.
    if (!value || !value->isDictionary()) return value;
    auto entry = value->mutableDictionary().find(streamed.key);
    if (entry == value->mutableDictionary().end() || !entry->second.isArray()) return value;
    Value::Array elements = std::move(entry->second.mutableArray());
    entry->second = Value(Value::Array());
    for (Value& element : elements) streamed.element(std::move(element));
    return value;
}

// Empty or oversized input, and bytes that look like neither binary nor XML, are refused with a
// text before libplist is called.
std::optional<Value> parseWithLibplist(const void* data, size_t length, std::string* error) {
    if (!data || length == 0) {
        setError(error, "empty property list");
        return std::nullopt;
    }
    if (length > kMaxPlistBytes) {
        setError(error, "property list too large");
        return std::nullopt;
    }
    const char* bytes = static_cast<const char*>(data);
    plist_t root = nullptr;
    if (looksLikeBinary(bytes, length)) {
        if (binaryHasNulInString(reinterpret_cast<const unsigned char*>(bytes), length)) {
            setError(error, "property list text holds a NUL character");
            return std::nullopt;
        }
        plist_from_bin(bytes, static_cast<uint32_t>(length), &root);
    } else if (looksLikeXML(bytes, length)) {
        // XML has no NUL character; libplist would stop the process on one in
        // a dictionary key.
        if (std::memchr(bytes, 0, length) != nullptr) {
            setError(error, "property list text holds a NUL character");
            return std::nullopt;
        }
        plist_from_xml(bytes, static_cast<uint32_t>(length), &root);
    } else {
        setError(error, "not a property list");
        return std::nullopt;
    }
    // The holder takes ownership before the null check, so the tree is freed on every return
    // below.
    PlistPtr holder(root);
    if (!root) {
        setError(error, "malformed property list");
        return std::nullopt;
    }
    Value v;
    if (!convert(root, v, 0)) {
        setError(error, "unsupported or too deeply nested property list");
        return std::nullopt;
    }
    return v;
}

// The error text from parsing gets the path appended in quotes; a read failure keeps
// readFileBytes's own text.
std::optional<Value> readFile(const std::string& path, std::string* error) {
    auto bytes = readFileBytes(path, error, kMaxPlistBytes);
    if (!bytes) return std::nullopt;
    std::string why;
    auto v = parse(*bytes, &why);
    if (!v && error) *error = why + " '" + path + "'";
    return v;
}

std::string base64Encode(const uint8_t* data, size_t length) {
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Every started group of 3 bytes yields 4 characters: for 4 bytes, (4+2)/3*4 = 8.
    out.reserve((length + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= length; i += 3) {
        uint32_t v = (uint32_t(data[i]) << 16) | (uint32_t(data[i + 1]) << 8) | data[i + 2];
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += alphabet[v & 63];
    }
    // Leftover bytes are zero-padded: 1 byte gives 2 characters plus "==", and 2 bytes give 3
    // characters plus "=". For example, 4 input bytes give one full group and then 2 characters
    // plus "==", 8 in all.
    if (length - i == 1) {
        uint32_t v = uint32_t(data[i]) << 16;
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += "==";
    } else if (length - i == 2) {
        uint32_t v = (uint32_t(data[i]) << 16) | (uint32_t(data[i + 1]) << 8);
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

namespace {

// Only &, < and > are escaped; element text needs no quote escaping.
void appendEscaped(std::string& out, const std::string& s) {
    for (char c : s) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out += c;
        }
    }
}

// to_chars writes the shortest text that reads back to the same double; NaN and infinities are
// written as words.
void appendReal(std::string& out, double d) {
    if (std::isnan(d)) { out += "nan"; return; }
    if (std::isinf(d)) { out += d > 0 ? "inf" : "-inf"; return; }
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, d);
    out.append(buf, res.ptr);
}

// depth sets the number of leading tabs. A Null value writes nothing, and a dictionary entry whose
// value is Null is left out together with its key.
void writeXMLValue(std::string& out, const Value& v, int depth) {
    auto indent = [&](int d) { out.append(size_t(d), '\t'); };
    switch (v.type()) {
        case Value::Type::Null: break;
        case Value::Type::Dictionary: {
            const auto& d = v.asDictionary();
            if (d.empty()) { indent(depth); out += "<dict/>\n"; break; }
            indent(depth); out += "<dict>\n";
            for (const auto& [key, item] : d) {
                if (item.isNull()) continue;
                indent(depth + 1); out += "<key>"; appendEscaped(out, key); out += "</key>\n";
                writeXMLValue(out, item, depth + 1);
            }
            indent(depth); out += "</dict>\n";
            break;
        }
        case Value::Type::Array: {
            const auto& a = v.asArray();
            if (a.empty()) { indent(depth); out += "<array/>\n"; break; }
            indent(depth); out += "<array>\n";
            for (const auto& item : a) writeXMLValue(out, item, depth + 1);
            indent(depth); out += "</array>\n";
            break;
        }
        case Value::Type::String:
            indent(depth); out += "<string>"; appendEscaped(out, v.asString()); out += "</string>\n";
            break;
        case Value::Type::Integer:
            indent(depth); out += "<integer>" + std::to_string(v.intValue()) + "</integer>\n";
            break;
        case Value::Type::Real:
            indent(depth); out += "<real>"; appendReal(out, v.doubleValue()); out += "</real>\n";
            break;
        case Value::Type::Boolean:
            indent(depth); out += v.boolValue() ? "<true/>\n" : "<false/>\n";
            break;
        case Value::Type::Date:
            indent(depth); out += "<date>" + v.asDate().iso8601() + "</date>\n";
            break;
        case Value::Type::Data: {
            const auto& d = v.asData();
            indent(depth); out += "<data>";
            out += base64Encode(d.data(), d.size());
            out += "</data>\n";
            break;
        }
    }
}

// Mirrors writeXMLValue: a Null value gives no node, and containers skip such children.
plist_t toPlist(const Value& v) {
    switch (v.type()) {
        case Value::Type::Null: return nullptr;
        case Value::Type::Dictionary: {
            plist_t d = plist_new_dict();
            for (const auto& [key, item] : v.asDictionary()) {
                plist_t child = toPlist(item);
                if (child) plist_dict_set_item(d, key.c_str(), child);
            }
            return d;
        }
        case Value::Type::Array: {
            plist_t a = plist_new_array();
            for (const auto& item : v.asArray()) {
                plist_t child = toPlist(item);
                if (child) plist_array_append_item(a, child);
            }
            return a;
        }
        case Value::Type::String: return plist_new_string(v.asString().c_str());
        case Value::Type::Integer: return plist_new_uint(static_cast<uint64_t>(v.intValue()));
        case Value::Type::Real: return plist_new_real(v.doubleValue());
        case Value::Type::Boolean: return plist_new_bool(v.boolValue() ? 1 : 0);
        // Split into whole seconds and rounded microseconds: for example, -1.25 gives -2 and
        // 750000.
        case Value::Type::Date: {
            double s = v.asDate().seconds;
            double whole = std::floor(s);
            return plist_new_date(static_cast<int32_t>(whole), static_cast<int32_t>(std::lround((s - whole) * 1e6)));
        }
        case Value::Type::Data: {
            const auto& d = v.asData();
            return plist_new_data(reinterpret_cast<const char*>(d.data()), d.size());
        }
    }
    return nullptr;
}

}  // namespace

// A Null root is written as an empty dictionary, so the output always holds one value.
std::string toXML(const Value& value) {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n";
    if (value.isNull()) out += "<dict/>\n";
    else writeXMLValue(out, value, 0);
    out += "</plist>\n";
    return out;
}

namespace {

// Whether every date in the value fits libplist's binary dates (whole
// seconds in 32 bits).
bool datesFitBinary(const Value& v) {
    // Checked before any libplist tree is built, so an out-of-range date refuses the whole value
    // instead of being truncated.
    switch (v.type()) {
        case Value::Type::Date: {
            const double whole = std::floor(v.asDate().seconds);
            return whole >= double(INT32_MIN) && whole <= double(INT32_MAX);
        }
        case Value::Type::Array:
            for (const auto& item : v.asArray())
                if (!datesFitBinary(item)) return false;
            return true;
        case Value::Type::Dictionary:
            for (const auto& [key, item] : v.asDictionary())
                if (!datesFitBinary(item)) return false;
            return true;
        default: return true;
    }
}

}  // namespace

// A Null root becomes an empty dictionary, as in toXML; a failed binary conversion returns
// nullopt.
std::optional<Bytes> toBinary(const Value& value) {
    if (!datesFitBinary(value)) return std::nullopt;
    PlistPtr root(value.isNull() ? plist_new_dict() : toPlist(value));
    if (!root) return std::nullopt;
    char* bin = nullptr;
    uint32_t len = 0;
    plist_to_bin(root.get(), &bin, &len);
    if (!bin) return std::nullopt;
    Bytes out(reinterpret_cast<uint8_t*>(bin), reinterpret_cast<uint8_t*>(bin) + len);
    std::free(bin);
    return out;
}

bool writeXMLFile(const std::string& path, const Value& value, std::string* error) {
    // The whole XML text is built in memory first and then written through writeFileAtomically.
    return writeFileAtomically(path, toXML(value), error);
}

}  // namespace PropertyList
