/*
 * Decodes a binary property list ("bplist00") received from the network into a Value, under a
 * nesting limit and a byte budget. The two public entry points clear the caller's reason string
 * and build a Reader. Its run() checks the header and 32-byte trailer, then decodes objects
 * recursively from the top reference. Every failure goes through fail() or bad(), which record
 * only the first reason, so the innermost cause survives the outer rejections. isValidUTF8 is a
 * separate, stateless check that LanMatchLink uses on names.
 */
#include "LanBinaryPlist.h"

#include <cstring>
#include <vector>

#include "UTF8.h"

namespace {

// The 8-byte magic header, the 32-byte trailer, and the fixed budget charge for each decoded
// object, so a list that names one object many times still costs 16 bytes per visit.
constexpr size_t kHeader = 8;
constexpr size_t kTrailer = 32;
constexpr size_t kItemCost = 16;

// Reads n bytes as a big-endian unsigned number, with n from 1 to 8 in every caller; e.g. bytes 01
// 02 give 0x0102 = 258.
uint64_t readBE(const uint8_t* p, size_t n) {
    uint64_t v = 0;
    for (size_t i = 0; i < n; ++i) v = (v << 8) | p[i];
    return v;
}

class Reader {
public:
    // The reader keeps a pointer to reason and writes it only while it is empty.
    Reader(const uint8_t* data, size_t size, const LanBinaryPlist::Limits& limits, std::string* reason)
        : _data(data), _size(size), _limits(limits), _reason(reason) {}

    std::optional<Value> run(bool dictionaryOnly) {
        // The smallest accepted input is 41 bytes: the header, the trailer and at least one object
        // byte.
        if (!_data || _size < kHeader + kTrailer + 1) return fail("too short for a binary property list");
        if (std::memcmp(_data, "bplist00", kHeader) != 0) return fail("not a binary property list");
        // Trailer layout: byte 6 is the offset-table entry width, byte 7 the object-reference
        // width, then three 8-byte big-endian fields give the object count, the top object index
        // and the offset-table position.
        const uint8_t* t = _data + _size - kTrailer;
        _offsetSize = t[6];
        _refSize = t[7];
        const uint64_t count = readBE(t + 8, 8);
        const uint64_t top = readBE(t + 16, 8);
        const uint64_t table = readBE(t + 24, 8);
        if (_offsetSize < 1 || _offsetSize > 8 || _refSize < 1 || _refSize > 8)
            return fail("bad integer sizes in the trailer");
        const uint64_t end = _size - kTrailer;
        // Each object needs at least one byte, so the count is bounded by the object area; top
        // must name one of the objects.
        if (count == 0 || count > end || top >= count) return fail("bad object count in the trailer");
        // Dividing instead of multiplying keeps count * offsetSize from overflowing; e.g. end 100,
        // table 90 and width 2 leave room for 5 entries, so a count of 6 fails.
        if (table < kHeader || table > end || (end - table) / _offsetSize < count)
            return fail("offset table outside the list");
        _count = count;
        _table = size_t(table);
        // Objects must lie between the header and the offset table, so the table's start is the
        // end of every object.
        _objectsEnd = size_t(table);
        Value root;
        // The root is read at depth 0; on failure read() has already recorded the reason.
        if (!read(top, 0, root)) return std::nullopt;
        if (dictionaryOnly && !root.isDictionary()) return fail("the root is not a dictionary");
        return root;
    }

private:
    const uint8_t* _data;
    size_t _size;
    LanBinaryPlist::Limits _limits;
    std::string* _reason;
    size_t _offsetSize = 0, _refSize = 0, _table = 0, _objectsEnd = 0;
    uint64_t _count = 0;
    size_t _spent = 0;

    // Because the entry points clear the string beforehand, the first call wins and later calls
    // from outer levels leave the inner cause in place.
    std::nullopt_t fail(const char* why) {
        if (_reason && _reason->empty()) *_reason = why;
        return std::nullopt;
    }
    bool bad(const char* why) {
        fail(why);
        return false;
    }
    // The total runs over the whole decode, not per object, so repeated references to one object
    // are charged each time; with the default 64 KiB budget, at most 4096 plain items can be
    // decoded.
    bool spend(size_t bytes) {
        _spent += bytes;
        return _spent <= _limits.maxDecodedBytes || bad("decoded value too large");
    }

    // Looks an object index up in the offset table; the width check in run() keeps every entry
    // inside the input, and the offset must point into the object area.
    bool offsetOf(uint64_t ref, size_t& at) {
        if (ref >= _count) return bad("object reference out of range");
        const uint64_t off = readBE(_data + _table + size_t(ref) * _offsetSize, _offsetSize);
        if (off < kHeader || off >= _objectsEnd) return bad("object offset outside the list");
        at = size_t(off);
        return true;
    }

    // The count of a container or string: the marker's low nibble, or an
    // integer object after it when that is 15.
    bool lengthOf(size_t& at, uint8_t marker, uint64_t& length) {
        // E.g. marker 0x5F followed by 0x10 0x14 gives length 20 and leaves at three bytes past
        // the marker, on the first content byte; marker 0x53 gives 3 and moves at one byte.
        length = marker & 0x0F;
        ++at;
        if (length != 0x0F) return true;
        if (at >= _objectsEnd) return bad("length runs past the objects");
        const uint8_t m = _data[at];
        // The follow-on must be an integer object of 1, 2, 4 or 8 bytes.
        if ((m & 0xF0) != 0x10 || (m & 0x0F) > 3) return bad("bad length integer");
        const size_t n = size_t(1) << (m & 0x0F);
        // Written as a subtraction so at + 1 + n cannot overflow; the line above guarantees at <
        // _objectsEnd.
        if (_objectsEnd - at - 1 < n) return bad("length runs past the objects");
        length = readBE(_data + at + 1, n);
        at += 1 + n;
        return true;
    }

    // Tells whether the given number of bytes from at stays before the end of the object area,
    // using subtraction so large counts cannot wrap.
    bool within(size_t at, uint64_t bytes) { return at <= _objectsEnd && bytes <= _objectsEnd - at; }

    bool read(uint64_t ref, int depth, Value& out) {
        size_t at;
        // Each visited object costs kItemCost before its type is looked at, dictionary keys
        // included.
        if (!offsetOf(ref, at) || !spend(kItemCost)) return false;
        const uint8_t marker = _data[at];
        switch (marker >> 4) {
            case 0x0:
                // Among the simple objects only the booleans are accepted: 0x08 is false and 0x09
                // is true.
                if (marker == 0x08 || marker == 0x09) {
                    out = Value(marker == 0x09);
                    return true;
                }
                return bad("unsupported simple object");
            case 0x1: {
                // Low nibble k means 2^k bytes; k above 3 is refused.
                const size_t n = size_t(1) << (marker & 0x0F);
                if ((marker & 0x0F) > 3 || !within(at + 1, n)) return bad("bad integer");
                const uint64_t v = readBE(_data + at + 1, n);
                out = Value(int64_t(v));  // 8-byte integers are signed, shorter ones unsigned
                return true;
            }
            case 0x2: {
                // 2 means a 4-byte float and 3 an 8-byte double; the big-endian bits are copied
                // into the host type.
                const uint8_t k = marker & 0x0F;
                if ((k != 2 && k != 3) || !within(at + 1, size_t(1) << k)) return bad("bad real");
                const uint64_t bits = readBE(_data + at + 1, size_t(1) << k);
                if (k == 2) {
                    const uint32_t b32 = uint32_t(bits);
                    float f;
                    std::memcpy(&f, &b32, sizeof f);
                    out = Value(double(f));
                } else {
                    double d;
                    std::memcpy(&d, &bits, sizeof d);
                    out = Value(d);
                }
                return true;
            }
            case 0x3: {
                // A date must be marker 0x33 with an 8-byte double, which is stored as is in
                // Value::Date.
                if (marker != 0x33 || !within(at + 1, 8)) return bad("bad date");
                const uint64_t bits = readBE(_data + at + 1, 8);
                double d;
                std::memcpy(&d, &bits, sizeof d);
                out = Value(Value::Date{d});
                return true;
            }
            case 0x4: {
                uint64_t n;
                // Data bytes are copied and also charged to the budget.
                if (!lengthOf(at, marker, n) || !within(at, n)) return bad("bad data object");
                if (!spend(size_t(n))) return false;
                out = Value(Value::Data(_data + at, _data + at + n));
                return true;
            }
            case 0x5: {
                uint64_t n;
                if (!lengthOf(at, marker, n) || !within(at, n)) return bad("bad string object");
                // Only 7-bit bytes other than zero are accepted, so the result is ASCII text with
                // no embedded NULs.
                for (uint64_t i = 0; i < n; ++i)
                    if (_data[at + i] >= 0x80 || _data[at + i] == 0) return bad("bad ASCII string");
                if (!spend(size_t(n))) return false;
                out = Value(std::string(reinterpret_cast<const char*>(_data + at), size_t(n)));
                return true;
            }
            case 0x6: {
                uint64_t n;
                // n is checked against the object area first so that n * 2 cannot overflow.
                if (!lengthOf(at, marker, n) || n > _objectsEnd || !within(at, n * 2)) return bad("bad string object");
                // Charges 3 bytes per UTF-16 unit, the most one unit can become in UTF-8; a
                // surrogate pair is two units and becomes 4 bytes, below the 6 charged.
                if (!spend(size_t(n) * 3)) return false;
                std::string s;
                for (uint64_t i = 0; i < n; ++i) {
                    char32_t c = char32_t(readBE(_data + at + 2 * i, 2));
                    if (c >= 0xD800 && c <= 0xDBFF) {
                        if (i + 1 >= n) return bad("cut surrogate pair");
                        const char32_t lo = char32_t(readBE(_data + at + 2 * (i + 1), 2));
                        if (lo < 0xDC00 || lo > 0xDFFF) return bad("bad surrogate pair");
                        // Joins a high and a low surrogate; e.g. D83D DE00 gives 0x10000 + (0x3D
                        // << 10) + 0x200 = 0x1F600.
                        c = 0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00);
                        ++i;
                    } else if ((c >= 0xDC00 && c <= 0xDFFF) || c == 0) {
                        return bad("bad UTF-16 string");
                    }
                    appendUTF8(s, c);
                }
                out = Value(std::move(s));
                return true;
            }
            case 0xA:
            case 0xD: {
                // The root is at depth 0 and each container passes depth + 1 to its items, so with
                // maxDepth 1 a root container may hold only non-containers.
                if (depth >= _limits.maxDepth) return bad("nested too deeply");
                const bool dict = (marker >> 4) == 0xD;
                uint64_t n;
                if (!lengthOf(at, marker, n)) return false;
                // A dictionary holds n key references followed by n value references; an array
                // holds n references.
                const uint64_t refs = dict ? n * 2 : n;
                // n is bounded first so that refs * _refSize cannot overflow.
                if (n > _objectsEnd || !within(at, refs * _refSize)) return bad("container runs past the objects");
                if (dict) {
                    Value::Dictionary d;
                    for (uint64_t i = 0; i < n; ++i) {
                        Value key;
                        // Keys are read at maxDepth, so a container used as a key fails as nested
                        // too deeply before the string check.
                        if (!read(readBE(_data + at + i * _refSize, _refSize), _limits.maxDepth, key)) return false;
                        if (!key.isString()) return bad("dictionary key is not a string");
                        Value item;
                        if (!read(readBE(_data + at + (n + i) * _refSize, _refSize), depth + 1, item)) return false;
                        // A repeated key is assigned again with the later value.
                        d[key.asString()] = std::move(item);
                    }
                    out = Value(std::move(d));
                } else {
                    Value::Array a;
                    for (uint64_t i = 0; i < n; ++i) {
                        Value item;
                        if (!read(readBE(_data + at + i * _refSize, _refSize), depth + 1, item)) return false;
                        a.push_back(std::move(item));
                    }
                    out = Value(std::move(a));
                }
                return true;
            }
            default: return bad("unsupported object type");
        }
    }
};

}  // namespace

std::optional<Value> LanBinaryPlist::readObject(const uint8_t* data, size_t size, const Limits& limits,
                                                std::string* reason) {
    // Clearing first lets fail() record a reason, since it writes only into an empty string.
    if (reason) reason->clear();
    return Reader(data, size, limits, reason).run(false);
}

std::optional<Value> LanBinaryPlist::readDictionary(const uint8_t* data, size_t size, const Limits& limits,
                                                    std::string* reason) {
    if (reason) reason->clear();
    return Reader(data, size, limits, reason).run(true);
}

// Walks the bytes one encoded character at a time: the lead byte picks the length and its payload
// bits, and each continuation byte must be 10xxxxxx and adds six bits.
bool LanBinaryPlist::isValidUTF8(const uint8_t* s, size_t n) {
    size_t i = 0;
    while (i < n) {
        const uint8_t c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t len;
        char32_t cp;
        // C0 and C1 are excluded because they can only start overlong two-byte forms; F5 and
        // above, and stray continuation bytes, fail in the else branch.
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        // A sequence cut off by the end of the input fails.
        if (n - i < len) return false;
        for (size_t k = 1; k < len; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        // Rejects overlong three- and four-byte forms, surrogates and values past U+10FFFF; e.g.
        // E0 80 80 decodes to 0 and fails, and F4 90 80 80 decodes to 0x110000 and fails.
        if ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
            return false;
        i += len;
    }
    return true;
}
