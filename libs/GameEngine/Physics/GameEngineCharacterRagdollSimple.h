#pragma once
// The simple ragdoll: twelve parts seen from the front.

#include "GameEngineCharacterRagdoll.h"

class GameEngineCharacterRagdollSimple : public GameEngineCharacterRagdoll {
public:
    static Ref<GameEngineCharacterRagdollSimple> ragdollWithWorld(GameEnginePhysicWorld* world, const CGPoint& position,
                                                             float scale);
    void createPhysicObjects(const CGPoint& position) override;
    void addSprites() override;
};
