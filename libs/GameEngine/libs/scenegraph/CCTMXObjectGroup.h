#pragma once
// One object group of a TMX map: its name, offset, properties and the
// dictionaries of its objects in document order.

#include <string>
#include <vector>

#include "Geometry.h"
#include "Ref.h"
#include "Value.h"

class CCTMXObjectGroup : public Object {
public:
    CCTMXObjectGroup();

    // The first object whose "name" equals the text, or null.
    const Value* objectNamed(const std::string& objectName) const;
    // The group property, or null.
    const Value* propertyNamed(const std::string& propertyName) const;

    const std::string& groupName() const { return _groupName; }
    void setGroupName(const std::string& name) { _groupName = name; }
    // In pixels.
    const CGPoint& positionOffset() const { return _positionOffset; }
    void setPositionOffset(const CGPoint& offset) { _positionOffset = offset; }
    // One dictionary per object.
    std::vector<Value>& objects() { return _objects; }
    const std::vector<Value>& objects() const { return _objects; }
    Value::Dictionary& properties() { return _properties; }
    const Value::Dictionary& properties() const { return _properties; }

private:
    std::string _groupName;
    CGPoint _positionOffset;
    std::vector<Value> _objects;
    Value::Dictionary _properties;
};
