#pragma once
// The side ragdoll: twelve parts seen from the side, with two feet.

#include "GameEngineCharacterRagdoll.h"

class GameEngineCharacterRagdollSide : public GameEngineCharacterRagdoll {
public:
    static Ref<GameEngineCharacterRagdollSide> ragdollWithWorld(GameEnginePhysicWorld* world, const CGPoint& position,
                                                             float scale);
    void createPhysicObjects(const CGPoint& position) override;
    void addSprites() override;
};
