#pragma once
// Small readers shared by the banner manager, the interstitial campaigns and
// their frameworks: typed reads of configuration values (a value of the wrong
// type counts as absent), text searches without regard to case, and the
// application-version order the ad rules use.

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
// A boolean entry (a number counts by being non-zero); other types read as absent.
std::optional<bool> boolAt(const Value* dict, std::string_view key);
// A number entry, truncated and clamped to 32 bits; other types read as absent.
std::optional<int> intAt(const Value* dict, std::string_view key);

// True when the entry is a boolean (or number) that is true.
inline bool isTrue(const Value* dict, std::string_view key) { return boolAt(dict, key).value_or(false); }
// True when the entry is a boolean (or number) that is false.
inline bool isFalse(const Value* dict, std::string_view key) { return !boolAt(dict, key).value_or(true); }

std::string lowercase(std::string_view text);
// Whether the text contains the part, without regard to case.
bool containsNoCase(std::string_view text, std::string_view part);
bool equalsNoCase(std::string_view a, std::string_view b);

// Orders application versions by their digit runs read as numbers ("1.10"
// after "1.9"); -1, 0 or 1.
int compareVersions(std::string_view a, std::string_view b);

}  // namespace ads
