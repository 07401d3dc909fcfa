#pragma once
// Checks one ghost record from outside (a ghost file or a live-race peer)
// before anything reads it: the same rules for both.
//
// A record is at least 24 bytes, a multiple of 8 and lies within the bytes
// given; its tick may be any number (records play in buffer order, each once
// the playback tick reaches it). An animation update (type 0) is 64
// bytes, an animation change (type 1) 120 bytes with its name's zero within
// the 64 name bytes, a sprite update (type 2) 32 + 40 x count bytes with a
// count of at least 0. Every point, value, position, rotation and scale is
// finite and within +-kMaxValue. Other types with a sound length pass: they
// are skipped on playback.

#include <cstddef>
#include <cstdint>
#include <string>

namespace GameEngineGhostRecordValidator {

constexpr double kMaxValue = 1e6;

// The record's length in bytes when the record at `data` (at most `available`
// bytes) is sound; 0 with the reason otherwise. `data` need not be aligned.
int32_t validate(const uint8_t* data, size_t available, std::string* reason = nullptr);

}  // namespace GameEngineGhostRecordValidator
