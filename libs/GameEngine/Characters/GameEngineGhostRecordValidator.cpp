/*
 * Checks one ghost record in an unaligned byte buffer and returns its length, or 0 on failure.
 * validate first checks the 24-byte header: the length must be at least 24, a multiple of 8 and
 * within the bytes given. It then checks the exact size and the contents for each type. The
 * helpers copy every field out with memcpy and turn each failure into an optional reason text.
 * Types other than 0, 1 and 2 pass on their header alone.
 */
#include "GameEngineGhostRecordValidator.h"

#include <cmath>
#include <cstring>

#include "GameEngineGhostRecordAnimationChange.h"
#include "GameEngineGhostRecordAnimationUpdate.h"
#include "GameEngineGhostRecordSpriteUpdate.h"
#include "Log.h"

namespace GameEngineGhostRecordValidator {
namespace {

// Copies sizeof(T) bytes out instead of casting, so the record needs no alignment for T.
template <class T>
T read(const uint8_t* data, size_t offset) {
    T v;
    std::memcpy(&v, data + offset, sizeof v);
    return v;
}

// Always returns false, so a check can end with return fail(...); the text is stored only when a
// reason string was given.
bool fail(std::string* reason, std::string text) {
    if (reason) *reason = std::move(text);
    return false;
}

// Floats arrive promoted to double; NaN and both infinities fail isfinite, and exactly 1e6 still
// passes.
bool soundValue(double v) { return std::isfinite(v) && std::fabs(v) <= kMaxValue; }

// Every double and float at the given offsets.
bool soundValues(const uint8_t* data, std::initializer_list<size_t> doubles, std::initializer_list<size_t> floats,
                 std::string* reason) {
    // The first bad value ends the check, and the reason names its byte offset within the record.
    for (size_t at : doubles)
        if (!soundValue(read<double>(data, at)))
            return fail(reason, stringWithFormat("value at byte %zu is not finite or beyond 1e6", at));
    for (size_t at : floats)
        if (!soundValue(read<float>(data, at)))
            return fail(reason, stringWithFormat("value at byte %zu is not finite or beyond 1e6", at));
    return true;
}

}  // namespace

int32_t validate(const uint8_t* data, size_t available, std::string* reason) {
    if (available < sizeof(GameEngineGhostRecordBase)) {
        fail(reason, stringWithFormat("record of %zu bytes is shorter than 24", available));
        return 0;
    }
    // Copied whole once the 24 header bytes are known to be there.
    const auto base = read<GameEngineGhostRecordBase>(data, 0);
    if (base.length < int32_t(sizeof(GameEngineGhostRecordBase))) {
        fail(reason, stringWithFormat("record length %d is under 24", base.length));
        return 0;
    }
    if (base.length % 8 != 0) {
        fail(reason, stringWithFormat("record length %d is not a multiple of 8", base.length));
        return 0;
    }
    // After this, every offset below the record's length lies within the bytes given.
    if (size_t(base.length) > available) {
        fail(reason, stringWithFormat("record length %d runs past the %zu bytes left", base.length, available));
        return 0;
    }
    switch (base.type) {
        case 0: {
            if (base.length != int32_t(sizeof(GameEngineGhostRecordAnimationUpdate))) {
                fail(reason, stringWithFormat("animation update of %d bytes, not 64", base.length));
                return 0;
            }
            using R = GameEngineGhostRecordAnimationUpdate;
            // The point is read as two doubles, at its offset and 8 bytes on, then the three
            // floats.
            if (!soundValues(data, {offsetof(R, point), offsetof(R, point) + 8},
                             {offsetof(R, value1), offsetof(R, value2), offsetof(R, value3)}, reason))
                return 0;
            break;
        }
        case 1: {
            if (base.length != int32_t(sizeof(GameEngineGhostRecordAnimationChange))) {
                fail(reason, stringWithFormat("animation change of %d bytes, not 120", base.length));
                return 0;
            }
            const size_t at = offsetof(GameEngineGhostRecordAnimationChange, animationName);
            // A zero inside the fixed name bytes means a reader of the name as a C string stops
            // within the record.
            if (!std::memchr(data + at, 0, sizeof(GameEngineGhostRecordAnimationChange::animationName))) {
                fail(reason, "animation name without its zero");
                return 0;
            }
            break;
        }
        case 2: {
            const int32_t count = read<int32_t>(data, offsetof(GameEngineGhostRecordSpriteUpdate, count));
            // Widened to 64 bits so that 40 times a large count cannot overflow; for example count
            // 2 needs a length of exactly 112, and count 0 leaves a 32-byte record with no
            // entries.
            if (count < 0 || int64_t(base.length) != 32 + 40 * int64_t(count)) {
                fail(reason, stringWithFormat("sprite update of %d bytes with count %d", base.length, count));
                return 0;
            }
            for (int32_t i = 0; i < count; ++i) {
                // Entry i starts at 32 + 40 i: entry 1 starts at 72, so its position is read at 80
                // and 88 and its rotation at 96.
                const size_t e = sizeof(GameEngineGhostRecordSpriteUpdate) + size_t(i) * sizeof(GameEngineGhostSprite);
                using S = GameEngineGhostSprite;
                if (!soundValues(data, {e + offsetof(S, position), e + offsetof(S, position) + 8},
                                 {e + offsetof(S, rotation), e + offsetof(S, scaleX), e + offsetof(S, scaleY)}, reason))
                    return 0;
            }
            break;
        }
        default: break;
    }
    // Nonzero on success, so a caller can step to the next record by this amount.
    return base.length;
}

}  // namespace GameEngineGhostRecordValidator
