#pragma once
// The effect classes the bike talks to (exhaust smoke, dirt particles, the
// rider's voice), included in one place for the bike's sources. Until the
// effects are part of the build the bike runs without them.

#if __has_include("DirtParticleManager.h") && __has_include("PlayerAudio.h") && __has_include("SmokeEmitter.h")
#define VM_BIKE_EFFECTS 1
#include "DirtParticleManager.h"
#include "PlayerAudio.h"
#include "SmokeEmitter.h"
#else
#define VM_BIKE_EFFECTS 0
#include "Ref.h"
class SmokeEmitter : public Object {};
#endif
