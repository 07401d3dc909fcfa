/*
 * Keeps one shared generator in a function-local static. The registered reset drops it, and the
 * next Instance call makes a fresh one starting from zero state.
 */
#include "GameEngineRandom.h"

#include "Singletons.h"

namespace {
Ref<GameEngineRandom>& sharedRandom() {
    static Ref<GameEngineRandom> random;
    return random;
}
}  // namespace

GameEngineRandom* GameEngineRandom::Instance() {
    static bool registered = [] {
        Singletons::registerReset("GameEngineRandom", [] { sharedRandom() = nullptr; });
        return true;
    }();
    (void)registered;
    if (!sharedRandom()) sharedRandom() = makeRef<GameEngineRandom>();
    return sharedRandom().get();
}

void GameEngineRandom::srand(int32_t seed) {
    _holdrand = static_cast<uint32_t>(seed);
    _count = 0;
}

int32_t GameEngineRandom::rand() {
    // The multiply and add wrap modulo 2^32 in unsigned arithmetic; bits 16 to 30 give 0 to 32767.
    _holdrand = _holdrand * 214013u + 2531011u;
    return static_cast<int32_t>((_holdrand >> 16) & 0x7FFF);
}

int32_t GameEngineRandom::randFrom(int32_t a, int32_t b) {
    // Drawn before the range check, so the sequence advances by one even when a >= b.
    const int32_t r = rand();
    if (a >= b) return a;
    // In 64 bits, so that wide ranges do not overflow.
    const int64_t width = int64_t(b) - int64_t(a) + 1;
    // For example, a 3 and b 5 give width 3; r 32767 leaves 1, giving 4.
    return static_cast<int32_t>(int64_t(a) + r % width);
}
