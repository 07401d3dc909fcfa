/*
 * A layer that draws its own content first and then has the physics world singleton draw on top.
 */
#include "GameEngineDebugDrawLayer.h"

#include "GameEnginePhysicWorld.h"

Ref<GameEngineDebugDrawLayer> GameEngineDebugDrawLayer::node() {
    Ref<GameEngineDebugDrawLayer> layer(new GameEngineDebugDrawLayer());
    if (!layer->init()) return nullptr;
    return layer;
}

void GameEngineDebugDrawLayer::draw() {
    CCLayer::draw();
    GameEnginePhysicWorld::Instance()->draw();
}
