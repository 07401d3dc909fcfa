#include "GameClasses.h"

#include "ClassRegistry.h"
#include "GameEngine.h"
#include "GameEngineClasses.h"
#include "LevelObjectClasses.h"
#include "ScGame.h"

void GameRegisterClasses() {
    GameEngineRegisterClasses();
    ClassRegistry::registerClass<GameEngine>("GameEngine");
    ClassRegistry::registerClass<ScGame>("ScGame");
    LevelObjectClasses::registerClasses();
}
