#pragma once
// A minimal notification centre: observers register a method for a
// notification name (and optionally one sender) and receive the
// notifications posted under that name.

#include <string>
#include <vector>

#include "Ref.h"
#include "Selectors.h"
#include "Value.h"

class CCNotification : public Object {
public:
    CCNotification(std::string name, Object* object, Value userInfo)
        : _name(std::move(name)), _object(object), _userInfo(std::move(userInfo)) {}
    const std::string& name() const { return _name; }
    // The sender given to the post; may be null.
    Object* object() const { return _object; }
    const Value& userInfo() const { return _userInfo; }

private:
    std::string _name;
    Ref<Object> _object;
    Value _userInfo;
};

class CCNotificationCenter : public Object {
public:
    static CCNotificationCenter* defaultCenter();

    // The selector receives the CCNotification. Observers are not retained:
    // one that is gone is skipped and forgotten. A null sender matches every
    // sender.
    void addObserver(Object* observer, SEL_CallFuncO selector, const std::string& name, Object* sender);
    void removeObserver(Object* observer);
    void removeObserver(Object* observer, const std::string& name, Object* sender);
    void postNotification(const std::string& name, Object* sender, const Value& userInfo);

private:
    struct Entry {
        WeakRef<Object> observer;
        Object* observerKey;
        SEL_CallFuncO selector;
        std::string name;
        Object* sender;
    };
    std::vector<Entry> _entries;
};
