/*
 * Resolves parameter names through a chain of tables, the table itself before its base, and turns
 * a level's "Keys" array into setter calls. Each dictionary entry is looked up, checked for an
 * acceptable kind, converted to the declared type and handed to the entry's setter.
 */
#include "GameEngineLandscapeParameters.h"

#include "Object.h"

const char* landscapeParameterTypeName(LandscapeParameterType type) {
    switch (type) {
        case LandscapeParameterType::Integer: return "integer";
        case LandscapeParameterType::Float: return "float";
        case LandscapeParameterType::Boolean: return "boolean";
        case LandscapeParameterType::String: return "string";
    }
    // A value outside the four enumerators falls through the switch and reads as "?".
    return "?";
}

LandscapeParameterTable::LandscapeParameterTable(const LandscapeParameterTable* base,
                                                 std::initializer_list<Entry> entries)
    : _base(base), _entries(entries) {}

const LandscapeParameterTable::Entry* LandscapeParameterTable::find(const std::string& name) const {
    // Own entries are searched before the base, so a name declared in both resolves to this
    // table's entry and shadows the base one.
    for (const Entry& e : _entries)
        if (e.name == name) return &e;
    return _base ? _base->find(name) : nullptr;
}

std::vector<std::pair<std::string, LandscapeParameterType>> LandscapeParameterTable::all() const {
    std::vector<std::pair<std::string, LandscapeParameterType>> out;
    // Base names come first; a name declared in both tables is listed twice, once per table.
    if (_base) out = _base->all();
    for (const Entry& e : _entries) out.emplace_back(e.name, e.type);
    return out;
}

bool LandscapeParameterTable::accepts(LandscapeParameterType, const Value& value) {
    return value.isNumber() || value.isBoolean() || value.isString();
}

Value LandscapeParameterTable::converted(LandscapeParameterType type, const Value& value) {
    // Refused kinds come back untouched, so this never turns a dictionary or array into a number.
    if (!accepts(type, value)) return value;
    switch (type) {
        case LandscapeParameterType::Integer:
            // Numbers go to the setter as they are: it decides how a real
            // or a value beyond 32 bits fits the field.
            return value.isNumber() ? value : Value(value.intValue());
        case LandscapeParameterType::Float: return value.isNumber() ? value : Value(value.doubleValue());
        case LandscapeParameterType::Boolean: return value.isBoolean() ? value : Value(value.boolValue());
        case LandscapeParameterType::String: return value.isString() ? value : Value(value.stringValue());
    }
    return value;
}

size_t LandscapeParameterTable::apply(Object& object, const Value& keys) const {
    size_t applied = 0;
    // Anything but an array sets nothing and counts 0; inside the array, elements that are not
    // dictionaries are skipped.
    if (!keys.isArray()) return 0;
    for (const Value& dict : keys.asArray()) {
        if (!dict.isDictionary()) continue;
        for (const auto& [key, value] : dict.asDictionary()) {
            // Dictionaries are applied in array order, so a key repeated in a later dictionary
            // calls its setter again with the later value, and each call is counted.
            const Entry* e = find(key);
            if (!e || !accepts(e->type, value)) continue;
            e->set(object, converted(e->type, value));
            ++applied;
        }
    }
    return applied;
}
