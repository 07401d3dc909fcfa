#pragma once
// Typed parameters that a level's "Keys" may set on a node or on the
// landscape. A class declares the parameters it understands, each with its
// type and setter; a key the class does not declare is skipped. A number,
// boolean or text converts to the declared type ("12" sets an integer, a
// number a boolean, a boolean a number); a value of any other kind (a
// dictionary, array, date or data) is skipped, so the field keeps its
// default. The level compiler checks a level's "Keys" against the same
// tables.

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "Value.h"

class Object;

enum class LandscapeParameterType { Integer, Float, Boolean, String };

const char* landscapeParameterTypeName(LandscapeParameterType type);

class LandscapeParameterTable {
public:
    struct Entry {
        std::string name;
        LandscapeParameterType type;
        std::function<void(Object&, const Value&)> set;
    };

    // A table that adds its entries to those of a base table (may be null).
    LandscapeParameterTable(const LandscapeParameterTable* base, std::initializer_list<Entry> entries);

    const Entry* find(const std::string& name) const;
    // Every declared name with its type, base entries first.
    std::vector<std::pair<std::string, LandscapeParameterType>> all() const;
    // Whether a value read from a file can be set on a field of the declared
    // type: numbers, booleans and texts can, other kinds cannot.
    static bool accepts(LandscapeParameterType type, const Value& value);
    // The value as the declared type reads it: a number stays as it is for a
    // number field, text reads its leading number ("12" is 12, "abc" 0), a
    // boolean reads 1 or 0; a boolean field reads a number's or text's truth
    // ("YES", "true", "1"); a text field reads a number or boolean as text.
    // Values that accepts() refuses come back unchanged.
    static Value converted(LandscapeParameterType type, const Value& value);

    // Applies every dictionary of a "Keys" array to the object: declared keys
    // with values that convert to their type are set; everything else is
    // skipped. Returns the number of values set.
    size_t apply(Object& object, const Value& keys) const;

    // A setter for a field of class T (the object is cast; a wrong class is
    // ignored).
    template <class T>
    static std::function<void(Object&, const Value&)> setter(void (*f)(T&, const Value&)) {
        return [f](Object& o, const Value& v) {
            if (T* t = dynamic_cast<T*>(&o)) f(*t, v);
        };
    }

private:
    const LandscapeParameterTable* _base;
    std::vector<Entry> _entries;
};
