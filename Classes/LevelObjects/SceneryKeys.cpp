/*
 * Checked readers for numeric Keys. On failure each logs one line and leaves the output untouched,
 * so the caller's default stays.
 */
#include "SceneryKeys.h"

#include <cmath>
#include <limits>

#include "Log.h"

bool SceneryKeys::finiteDouble(const Value& v, const char* owner, const char* key, double& out) {
    const double d = v.doubleValue();
    if (!std::isfinite(d)) {
        VMLog("%s: key \"%s\" is not a finite number; the default is kept", owner, key);
        return false;
    }
    out = d;
    return true;
}

bool SceneryKeys::finiteFloat(const Value& v, const char* owner, const char* key, float& out) {
    double d = 0;
    if (!finiteDouble(v, owner, key, d)) return false;
    const float f = float(d);
    // A finite double can still overflow a float, e.g. 1e39 becomes infinity here.
    if (!std::isfinite(f)) {
        VMLog("%s: key \"%s\" is too large; the default is kept", owner, key);
        return false;
    }
    out = f;
    return true;
}

int32_t SceneryKeys::integer(const Value& v) {
    const int64_t i = v.intValue();
    // Values outside 32 bits saturate instead of wrapping, e.g. 3000000000 becomes 2147483647.
    if (i > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (i < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return int32_t(i);
}
