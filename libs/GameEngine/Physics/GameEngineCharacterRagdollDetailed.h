#pragma once
// The detailed ragdoll: seventeen polygon parts seen from the side.

#include "GameEngineCharacterRagdoll.h"

class GameEngineCharacterRagdollDetailed : public GameEngineCharacterRagdoll {
public:
    static Ref<GameEngineCharacterRagdollDetailed> ragdollWithWorld(GameEnginePhysicWorld* world,
                                                                    const CGPoint& position, float scale);
    void createPhysicObjects(const CGPoint& position) override;
    void addSprites() override;
    CGPoint getPos() const override;
};
