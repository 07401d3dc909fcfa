#pragma once
// Setting values by key from property lists. A class answers the keys of its
// own table and passes the rest to its base:
//
//   bool MySprite::setValueForKey(const std::string& key, const Value& v) {
//       static const KeyValueTable<MySprite> table{
//           {"speed", [](MySprite& o, const Value& v) { o.setSpeed(v.floatValue()); }},
//       };
//       return table.apply(*this, key, v) || CCSprite::setValueForKey(key, v);
//   }

#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>

#include "Object.h"
#include "Value.h"

template <class T>
class KeyValueTable {
public:
    using Setter = void (*)(T&, const Value&);
    KeyValueTable(std::initializer_list<std::pair<const char*, Setter>> entries) {
        for (const auto& [k, s] : entries) _setters.emplace(k, s);
    }
    // Applies the key when the table has it.
    bool apply(T& object, std::string_view key, const Value& value) const {
        auto it = _setters.find(std::string(key));
        if (it == _setters.end()) return false;
        it->second(object, value);
        return true;
    }
    bool has(std::string_view key) const { return _setters.count(std::string(key)) != 0; }

private:
    std::unordered_map<std::string, Setter> _setters;
};

// Sets every entry of a dictionary on the object; keys the object does not
// know are swallowed. Returns the number of keys that were applied.
inline size_t setValuesForKeys(Object& object, const Value& dictionary) {
    size_t applied = 0;
    for (const auto& [key, value] : dictionary.asDictionary())
        if (object.setValueForKey(key, value)) ++applied;
    return applied;
}
