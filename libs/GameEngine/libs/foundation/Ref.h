#pragma once
// Intrusive smart pointers over Object: Ref<T> owns one retain, WeakRef<T>
// reads null once the object is gone.

#include <cstddef>
#include <functional>
#include <type_traits>
#include <utility>

#include "Object.h"

template <class T>
class Ref {
public:
    Ref() noexcept = default;
    Ref(std::nullptr_t) noexcept {}
    // Takes a new retain on the object.
    Ref(T* p) noexcept : _p(p) { if (_p) _p->retain(); }
    Ref(const Ref& o) noexcept : _p(o._p) { if (_p) _p->retain(); }
    Ref(Ref&& o) noexcept : _p(o._p) { o._p = nullptr; }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) noexcept : _p(o.get()) { if (_p) _p->retain(); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(Ref<U>&& o) noexcept : _p(o.detach()) {}
    // Empties itself before the release, so that code run by the object's
    // destruction (a static slot torn down at exit) reads null, not the
    // object being destroyed.
    ~Ref() {
        if (T* p = _p) {
            _p = nullptr;
            p->release();
        }
    }

    Ref& operator=(const Ref& o) noexcept { reset(o._p); return *this; }
    Ref& operator=(Ref&& o) noexcept {
        if (this != &o) { T* old = _p; _p = o._p; o._p = nullptr; if (old) old->release(); }
        return *this;
    }
    Ref& operator=(T* p) noexcept { reset(p); return *this; }
    Ref& operator=(std::nullptr_t) noexcept { reset(nullptr); return *this; }

    // Retains the new object before releasing the old one, so that resetting
    // to the same object is safe.
    void reset(T* p = nullptr) noexcept {
        if (p) p->retain();
        T* old = _p;
        _p = p;
        if (old) old->release();
    }
    // Gives up ownership without releasing.
    T* detach() noexcept { T* p = _p; _p = nullptr; return p; }

    T* get() const noexcept { return _p; }
    T* operator->() const noexcept { return _p; }
    T& operator*() const noexcept { return *_p; }
    explicit operator bool() const noexcept { return _p != nullptr; }
    operator T*() const noexcept { return _p; }

private:
    T* _p = nullptr;
};

// Creates an object owned by the returned reference.
template <class T, class... Args>
Ref<T> makeRef(Args&&... args) {
    return Ref<T>(new T(std::forward<Args>(args)...));
}

template <class T, class U>
Ref<T> dynamic_ref_cast(const Ref<U>& r) { return Ref<T>(dynamic_cast<T*>(r.get())); }

template <class T>
class WeakRef {
public:
    WeakRef() = default;
    WeakRef(std::nullptr_t) {}
    WeakRef(T* p) { assign(p); }
    WeakRef(const Ref<T>& r) { assign(r.get()); }
    WeakRef(const WeakRef& o) : _control(o._control) { if (_control) _control->acquire(); }
    WeakRef(WeakRef&& o) noexcept : _control(o._control) { o._control = nullptr; }
    ~WeakRef() { if (_control) _control->releaseControl(); }
    WeakRef& operator=(const WeakRef& o) {
        if (o._control) o._control->acquire();
        if (_control) _control->releaseControl();
        _control = o._control;
        return *this;
    }
    WeakRef& operator=(WeakRef&& o) noexcept {
        if (this != &o) { if (_control) _control->releaseControl(); _control = o._control; o._control = nullptr; }
        return *this;
    }
    WeakRef& operator=(T* p) { WeakRef tmp(p); *this = std::move(tmp); return *this; }
    WeakRef& operator=(std::nullptr_t) { WeakRef tmp; *this = std::move(tmp); return *this; }

    // The object, or null once it has been destroyed.
    T* get() const {
        if (!_control) return nullptr;
        Object* o = _control->object.load(std::memory_order_acquire);
        return o ? static_cast<T*>(o) : nullptr;
    }
    Ref<T> lock() const { return Ref<T>(get()); }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }

private:
    void assign(T* p) {
        if (!p) return;
        _control = p->weakControl();
        _control->acquire();
    }
    WeakControl* _control = nullptr;
};

namespace std {
template <class T>
struct hash<Ref<T>> {
    size_t operator()(const Ref<T>& r) const noexcept { return std::hash<T*>()(r.get()); }
};
}  // namespace std
