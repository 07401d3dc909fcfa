#pragma once
// Holds scene-graph particle effects and removes the finished ones.

#include <vector>

#include "CCParticleSystem.h"

class GameEngineParticleManager : public Object {
public:
    static GameEngineParticleManager* Instance();

    void addParticleEffect(CCParticleSystem* effect);
    // Effects that are no longer active leave the list and their parents.
    void tick(double dt);
    void removeAll();
    const std::vector<Ref<CCParticleSystem>>& particleEffects() const { return _particleEffects; }

private:
    std::vector<Ref<CCParticleSystem>> _particleEffects;
};
