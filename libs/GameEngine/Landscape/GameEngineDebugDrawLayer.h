#pragma once
// A layer that draws as any layer does and then asks the physics world to
// draw its debug view over it.

#include "CCLayer.h"

class GameEngineDebugDrawLayer : public CCLayer {
public:
    static Ref<GameEngineDebugDrawLayer> node();
    void draw() override;
};
