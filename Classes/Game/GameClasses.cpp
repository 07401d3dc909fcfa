#include "GameClasses.h"

#include "ClassRegistry.h"
#include "GameEngine.h"
#include "GameEngineClasses.h"
#include "RubeModel.h"
#include "ScGame.h"

void GameRegisterClasses() {
    GameEngineRegisterClasses();
    ClassRegistry::registerClass<GameEngine>("GameEngine");
    ClassRegistry::registerClass<ScGame>("ScGame");
    RubeModel::registerNodeClass();
}
