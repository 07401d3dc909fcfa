/*
 * Registers the engine's scene and menu-layer classes by name in the class registry, so that
 * descriptions can create them by name.
 */
#include "GameEngineClasses.h"

#include "ClassRegistry.h"
#include "GameEngineMenuLayer.h"
#include "GameEngineScene.h"
#include "GameEngineSceneDefault.h"

void GameEngineRegisterClasses() {
    ClassRegistry::registerClass<GameEngineScene>("GameEngineScene");
    ClassRegistry::registerClass<GameEngineSceneDefault>("GameEngineSceneDefault");
    ClassRegistry::registerClass<GameEngineMenuLayer>("GameEngineMenuLayer");
}
