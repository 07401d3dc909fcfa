/*
 * Implements the reference counting, weak-reference control block, class naming and log
 * description declared for Object. Owners drop the object through release(), and the destructor
 * detaches any WeakControl, so weak holders then read a null object.
 */
#include "Object.h"
#include "Prefetch.h"

#include <cxxabi.h>
#include <cstdio>
#include <cstdlib>
#include <typeinfo>

Object::~Object() {
    // The control block may outlive the object: clearing its pointer first lets weak holders see
    // the object is gone, and releaseControl then drops the one reference the object itself held.
    WeakControl* control = _weak.load(std::memory_order_acquire);
    if (control) {
        control->object.store(nullptr, std::memory_order_release);
        control->releaseControl();
    }
}

VM_TICK_CODE void Object::release() const {
    // fetch_sub returns the count before the decrement, so 1 means this call removed the last
    // owner; acq_rel makes every owner's earlier writes visible to the deleting thread.
    if (_retainCount.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        delete this;
    }
}

std::string Object::description() const {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%p", static_cast<const void*>(this));
    std::string text = "<";
    text += className();
    text += " = ";
    text += buf;
    text += ">";
    return text;
}

bool Object::setValueForKey(const std::string&, const Value&) { return false; }

std::string Object::className() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    // If demangling fails, the raw implementation name is returned instead; free on a null result
    // does nothing.
    std::string name = (status == 0 && demangled) ? demangled : mangled;
    std::free(demangled);
    return name;
}

// Created on first request. When two threads race, only one compare_exchange wins: the loser
// deletes its own block and returns the winner's, so an object never has two control blocks.
WeakControl* Object::weakControl() const {
    WeakControl* control = _weak.load(std::memory_order_acquire);
    if (control) return control;
    auto* fresh = new WeakControl();
    fresh->object.store(const_cast<Object*>(this), std::memory_order_relaxed);
    WeakControl* expected = nullptr;
    if (_weak.compare_exchange_strong(expected, fresh, std::memory_order_acq_rel)) return fresh;
    delete fresh;
    return expected;
}
