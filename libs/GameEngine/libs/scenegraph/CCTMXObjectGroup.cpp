/*
 * Lookups over one object group: objectNamed scans the objects in stored order for the first whose
 * "name" entry is a string equal to the text, and propertyNamed is a map lookup.
 */
#include "CCTMXObjectGroup.h"

CCTMXObjectGroup::CCTMXObjectGroup() { _objects.reserve(10); }

const Value* CCTMXObjectGroup::objectNamed(const std::string& objectName) const {
    for (const Value& object : _objects) {
        const Value* name = object.find("name");
        // Objects with no "name" entry, or a name that is not a string, never match.
        if (name && name->isString() && name->asString() == objectName) return &object;
    }
    return nullptr;
}

const Value* CCTMXObjectGroup::propertyNamed(const std::string& propertyName) const {
    auto it = _properties.find(propertyName);
    return it == _properties.end() ? nullptr : &it->second;
}
