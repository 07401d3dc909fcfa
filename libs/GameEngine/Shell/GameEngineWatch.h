#pragma once
// A debugging aid for watching and changing named numeric properties of
// objects from a tool on the local network. It is switched off: `enabled`
// starts NO and nothing sets it, so every operation does nothing.

#include <string>
#include <vector>

#include "Ref.h"
#include "Value.h"

// One watched property: an object (not owned), the key read and written on it
// and its type, "PropertyFloat" or "PropertyValue".
class GameEngineWatchProperty : public Object {
public:
    static Ref<GameEngineWatchProperty> propertyWithName(const std::string& name, Object* object);

    Object* object() const { return _object; }
    void setObject(Object* object) { _object = object; }
    const std::string& propertyName() const { return _propertyName; }
    void setPropertyName(const std::string& name) { _propertyName = name; }
    const std::string& type() const { return _type; }
    void setType(const std::string& type) { _type = type; }

private:
    Object* _object = nullptr;
    std::string _propertyName;
    std::string _type;
};

// The local-network link the watch talks through; no link exists in this game.
class GameEngineWatchLink {
public:
    virtual ~GameEngineWatchLink() = default;
    virtual bool receivedData() const = 0;
    virtual bool send(const Value& message) = 0;
};

class GameEngineWatch : public Object {
public:
    static GameEngineWatch* Instance();

    bool enabled() const { return _enabled; }
    void addProperty(const std::string& name, Object* object, const std::string& type);
    void setUpdateTime(float seconds);
    float updateTime() const { return _updateTime; }
    void updateProperties();
    void bonjourRecv(const Value& message);
    GameEngineWatchLink* bonjour() const { return _bonjour; }
    void setBonjour(GameEngineWatchLink* link) { _bonjour = link; }
    size_t propertyCount() const { return _properties.size(); }

private:
    GameEngineWatchLink* _bonjour = nullptr;
    std::vector<Ref<GameEngineWatchProperty>> _properties;
    bool _enabled = false;
    float _updateTime = 0;
};
