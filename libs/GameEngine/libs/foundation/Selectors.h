#pragma once
// Callbacks to a target object and one of its methods, so that "unschedule this
// target's selector" compares exactly. Member pointers of derived classes are
// converted to the Object forms with the *_selector macros.

#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>

#include "Object.h"

using SEL_SCHEDULE = void (Object::*)(double);
using SEL_CallFunc = void (Object::*)();
using SEL_CallFuncN = void (Object::*)(Object*);
using SEL_CallFuncND = void (Object::*)(Object*, void*);
using SEL_CallFuncO = void (Object::*)(Object*);
using SEL_MenuHandler = void (Object::*)(Object*);

#define schedule_selector(m) static_cast<SEL_SCHEDULE>(&m)
#define callfunc_selector(m) static_cast<SEL_CallFunc>(&m)
#define callfuncN_selector(m) static_cast<SEL_CallFuncN>(&m)
#define callfuncND_selector(m) static_cast<SEL_CallFuncND>(&m)
#define callfuncO_selector(m) static_cast<SEL_CallFuncO>(&m)
#define menu_selector(m) static_cast<SEL_MenuHandler>(&m)

// Methods that data files name by string ("play:"), per class. A class keeps
// one static table and consults its base's when a name is not its own.
class SelectorTable {
public:
    SelectorTable(std::initializer_list<std::pair<const char*, SEL_CallFuncO>> entries) {
        for (const auto& [name, sel] : entries) _selectors.emplace(name, sel);
    }
    SEL_CallFuncO find(std::string_view name) const {
        auto it = _selectors.find(std::string(name));
        return it == _selectors.end() ? nullptr : it->second;
    }

private:
    std::unordered_map<std::string, SEL_CallFuncO> _selectors;
};
