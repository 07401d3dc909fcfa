#pragma once
// Software prefetch of data a later part of the frame will touch.
//
// Between two ticks the draw (and, with a software rasteriser, its threads)
// pushes the game's objects out of the caches; the tick then walks bikes,
// sprites, particles and sounds that lie scattered over the heap, one
// dependent miss after another. Asking for those cache lines together at
// the start of the tick lets the misses overlap each other and the work
// that comes first, instead of stalling the code that needs them later.
//
// A prefetch never faults and changes nothing a program can observe; a stale
// address (an object freed since) only costs the instruction.

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace Prefetch {

constexpr size_t kLine = 64;

// A fixed list of cache lines to ask for later. Filled at the end of one
// tick, while the objects are still in the caches (walking them then costs
// no misses), and issued at the start of the next, when every address is
// already at hand and no pointer has to be followed. Lines beyond the
// capacity are left out; nothing allocates.
class LineList {
public:
    static constexpr size_t kCapacity = 2048;

    void clear() { _count = 0; }
    // Every cache line of [p, p + bytes).
    void add(const void* p, size_t bytes) {
        if (!p || bytes == 0) return;
        uintptr_t a = reinterpret_cast<uintptr_t>(p) & ~uintptr_t(kLine - 1);
        const uintptr_t end = reinterpret_cast<uintptr_t>(p) + bytes;
        // Spans of one object often meet in a line: that line is listed once.
        if (_count && reinterpret_cast<uintptr_t>(_lines[_count - 1]) == a) a += kLine;
        for (; a < end && _count < kCapacity; a += kLine) _lines[_count++] = reinterpret_cast<const void*>(a);
    }
    // Every cache line of [from, to), e.g. a run of an object's members.
    void addSpan(const void* from, const void* to) {
        add(from, size_t(static_cast<const char*>(to) - static_cast<const char*>(from)));
    }
    // The whole object (its static type's size).
    template <class T>
    void addObject(const T* p) {
        add(p, sizeof(T));
    }
    void issue() const {
        for (size_t i = 0; i < _count; ++i) __builtin_prefetch(_lines[i], 1, 3);
    }
    size_t size() const { return _count; }
    const void* line(size_t i) const { return i < _count ? _lines[i] : nullptr; }

private:
    std::array<const void*, kCapacity> _lines{};
    size_t _count = 0;
};

// The bounds of the section that holds the tick's code (functions defined
// with VM_TICK_CODE, below); the linker defines them. Weak: a program without
// such functions has neither, and both read as null.
extern "C" {
extern const char __start_vm_tick_code[] __attribute__((weak));
extern const char __stop_vm_tick_code[] __attribute__((weak));
}

// Asks for every cache line of the tick's code. The draw (with a software
// rasteriser, its threads too) pushes that code out of the caches as surely
// as the tick's data, and then every function the tick calls first stalls on
// an instruction miss, one after the other. Asked for in one sweep at the
// start of the tick, the lines come back from memory together, while the
// tick's first work runs.
inline void issueTickCode() {
    const char* end = __stop_vm_tick_code;
    for (const char* p = __start_vm_tick_code; p && p < end; p += kLine) __builtin_prefetch(p, 0, 3);
}

// The code of functions a shared library exports, found by their symbol
// names once, when the list is made: the tick's calls into such a library
// (the physics step) stall on instruction misses after the draw just as its
// own code does, and the library's code cannot be placed with it. A name the
// loaded library does not export is left out; nothing allocates.
class LibraryCode {
public:
    static constexpr size_t kCapacity = 64;

    LibraryCode(std::initializer_list<const char*> symbolNames);
    // Asks for every cache line of the functions found.
    void issue() const {
        for (size_t i = 0; i < _count; ++i)
            for (const char* p = _from[i]; p < _to[i]; p += kLine) __builtin_prefetch(p, 0, 3);
    }
    // The names given, and the functions found among them.
    size_t namesGiven() const { return _names; }
    size_t functionCount() const { return _count; }
    size_t bytes() const;

private:
    std::array<const char*, kCapacity> _from{}, _to{};
    size_t _count = 0, _names = 0;
};

}  // namespace Prefetch

// Code the race runs every tick, kept together in one section of the
// program (functions whose definition starts with VM_TICK_CODE) instead of
// spread among the rest of the engine: after the draw it comes back into
// the caches from fewer pages and cache lines.
#define VM_TICK_CODE __attribute__((section("vm_tick_code")))
