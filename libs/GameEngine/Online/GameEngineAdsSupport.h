#pragma once
// Small readers shared by the banner manager, the interstitial campaigns and
// their frameworks: typed reads of configuration values, text searches
// without regard to case, and the application-version order the ad rules use.
//
// Integers and booleans are read as the configuration's authors expect of a
// property list: a number or boolean as it is, and text as its leading
// number ("3" is 3) or its first letter ("NO" is NO, "YES" and "true" are
// YES). A container, a date or data under such a key counts as absent.

#include <optional>
#include <string>
#include <string_view>

#include "Value.h"

namespace ads {

// The entry under the key when it is a dictionary, else null.
const Value* dictionaryAt(const Value* dict, std::string_view key);
// The entry when it is an array, else null.
const Value* arrayAt(const Value* dict, std::string_view key);
// A text entry; other types read as absent.
std::optional<std::string> stringAt(const Value* dict, std::string_view key);
// A boolean, number or text entry read as a boolean (a number counts by
// being non-zero; text is YES when, after blanks, a sign and zeros, it starts
// with Y, T or a digit 1-9); other types read as absent.
std::optional<bool> boolAt(const Value* dict, std::string_view key);
// A number, boolean or text entry read as an integer (text by its leading
// number, 0 when it has none), truncated and clamped to 32 bits; other types
// read as absent.
std::optional<int> intAt(const Value* dict, std::string_view key);

// True when the entry reads as a boolean that is true.
inline bool isTrue(const Value* dict, std::string_view key) { return boolAt(dict, key).value_or(false); }
// True when the entry is present and reads as a boolean that is false.
inline bool isFalse(const Value* dict, std::string_view key) { return !boolAt(dict, key).value_or(true); }

std::string lowercase(std::string_view text);
// Whether the text contains the part, without regard to case.
bool containsNoCase(std::string_view text, std::string_view part);
bool equalsNoCase(std::string_view a, std::string_view b);

// Orders application versions by their digit runs read as numbers ("1.10"
// after "1.9"); -1, 0 or 1.
int compareVersions(std::string_view a, std::string_view b);

}  // namespace ads
