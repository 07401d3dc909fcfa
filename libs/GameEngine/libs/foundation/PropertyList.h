#pragma once
// Reading and writing property lists. XML and binary plists are read (the
// kind is detected from the bytes); XML is written by us, binary through
// libplist.

#include <functional>
#include <optional>
#include <string>

#include "FileIO.h"
#include "Value.h"

namespace PropertyList {

// Largest plist accepted (the parser takes a 32-bit length).
constexpr size_t kMaxPlistBytes = size_t(1) << 30;

// Parses XML or binary plist bytes. On failure returns nothing and a reason.
std::optional<Value> parse(const void* data, size_t length, std::string* error = nullptr);
inline std::optional<Value> parse(const Bytes& bytes, std::string* error = nullptr) {
    return parse(bytes.data(), bytes.size(), error);
}
// One array of the root dictionary, handed out element by element while the
// document is read, so a caller can start on the first elements before the
// last are read. Each element goes to `element` once, in order; the root
// returned holds an empty array under `key`. Should the quick reader give up
// after handing out elements, `restart` is called and every element is
// handed out again, as libplist reads them. Elements handed out for a
// document that is then refused are the caller's to drop.
struct StreamedArray {
    std::string key;
    std::function<void(Value&&)> element;
    std::function<void()> restart;
};
std::optional<Value> parse(const void* data, size_t length, std::string* error, const StreamedArray& streamed);

// Reads and parses a plist file.
std::optional<Value> readFile(const std::string& path, std::string* error = nullptr);

// The value as an XML plist document. Null values inside containers are left
// out, as plists cannot hold them; a null root writes an empty dictionary.
std::string toXML(const Value& value);
// The value as a binary plist; nothing when it cannot be encoded.
std::optional<Bytes> toBinary(const Value& value);

// Writes the XML form atomically.
bool writeXMLFile(const std::string& path, const Value& value, std::string* error = nullptr);

// Base64 of bytes (standard alphabet, "=" padding), as XML plists hold data.
std::string base64Encode(const uint8_t* data, size_t length);

}  // namespace PropertyList
