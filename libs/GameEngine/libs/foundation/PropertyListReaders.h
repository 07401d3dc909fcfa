#pragma once
// The two readers behind PropertyList::parse, apart for the tests and the
// fuzz target that hold them against each other.

#include <optional>
#include <string>

#include "Value.h"

namespace PropertyList {

// The quick reader of plain XML plists, as our writer makes them: the value,
// or nothing when the text holds a form it leaves to libplist (entities,
// comments, CDATA, data, dates, duplicate keys, other spellings of numbers,
// control or non-ASCII characters, another document frame). `parse` tries it
// first; a value it gives is the one libplist gives.
std::optional<Value> parsePlainXML(const char* data, size_t length);
// The same, handing out the elements of the root's array under
// streamed->key as they are read (see StreamedArray); `handedOut` counts
// them, also when the reader then gives up.
std::optional<Value> parsePlainXML(const char* data, size_t length, const StreamedArray* streamed, size_t& handedOut);

// `parse` without the quick reader: libplist alone.
std::optional<Value> parseWithLibplist(const void* data, size_t length, std::string* error = nullptr);

}  // namespace PropertyList
