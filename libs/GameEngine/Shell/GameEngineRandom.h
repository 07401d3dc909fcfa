#pragma once
// A seeded linear congruential generator with its own state, so a sequence
// repeats for the same seed.

#include <cstdint>

#include "Ref.h"

class GameEngineRandom : public Object {
public:
    static GameEngineRandom* Instance();

    void srand(int32_t seed);
    // The next value, 0 to 32767.
    int32_t rand();
    // Draws once, then a when a >= b, else a whole number from a to b inclusive.
    int32_t randFrom(int32_t a, int32_t to);

    int32_t holdrand() const { return static_cast<int32_t>(_holdrand); }
    int32_t count() const { return _count; }

private:
    uint32_t _holdrand = 0;  // wraps around in 32 bits
    int32_t _count = 0;
};
