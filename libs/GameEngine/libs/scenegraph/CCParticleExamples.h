#pragma once
// Ready-made quad particle effects that configure themselves in code: all in
// gravity mode, with the image "fire.png" from the texture cache, and placed
// from the director's window size at the moment they are made.

#include <cstdint>

#include "CCParticleSystemQuad.h"

// Each effect is made with node() (its own particle count) or
// particleWithTotalParticles(n); the emission rate follows the count.
#define VM_PARTICLE_PRESET(Name)                                                    \
    class Name : public CCParticleSystemQuad {                                      \
    public:                                                                         \
        static Ref<Name> node() {                                                   \
            Ref<Name> system = makeRef<Name>();                                     \
            return system->init() ? system : nullptr;                               \
        }                                                                           \
        static Ref<Name> particleWithTotalParticles(uint64_t numberOfParticles) {   \
            Ref<Name> system = makeRef<Name>();                                     \
            return system->initWithTotalParticles(numberOfParticles) ? system : nullptr; \
        }                                                                           \
        bool init() override;                                                       \
        bool initWithTotalParticles(uint64_t numberOfParticles) override;           \
    }

VM_PARTICLE_PRESET(CCParticleFireworks);
VM_PARTICLE_PRESET(CCParticleFire);
VM_PARTICLE_PRESET(CCParticleSun);
VM_PARTICLE_PRESET(CCParticleGalaxy);
VM_PARTICLE_PRESET(CCParticleFlower);
VM_PARTICLE_PRESET(CCParticleMeteor);
VM_PARTICLE_PRESET(CCParticleSpiral);
VM_PARTICLE_PRESET(CCParticleExplosion);
VM_PARTICLE_PRESET(CCParticleSmoke);
VM_PARTICLE_PRESET(CCParticleSnow);
VM_PARTICLE_PRESET(CCParticleRain);

#undef VM_PARTICLE_PRESET
