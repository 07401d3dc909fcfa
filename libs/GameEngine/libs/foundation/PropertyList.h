#pragma once
// Reading and writing property lists. XML and binary plists are read (the
// kind is detected from the bytes); XML is written by us, binary through
// libplist.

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
