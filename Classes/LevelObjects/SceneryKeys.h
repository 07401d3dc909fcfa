#pragma once
// Reading the numeric "Keys" of the scenery, trigger and dynamic objects: a
// number that is not finite (or does not fit a float) leaves the field at its
// default and logs one line naming the class and the key; integers are
// clamped into 32 bits.

#include <cstdint>

#include "Value.h"

class SceneryKeys {
public:
    // The value as a float; false (logged) when it is not a finite number.
    static bool finiteFloat(const Value& v, const char* owner, const char* key, float& out);
    // The value as a double; false (logged) when it is not a finite number.
    static bool finiteDouble(const Value& v, const char* owner, const char* key, double& out);
    // The value as a 32-bit integer, clamped.
    static int32_t integer(const Value& v);
};
