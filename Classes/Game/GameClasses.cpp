#include "GameClasses.h"

#include "ClassRegistry.h"
#include "GameEngine.h"
#include "GameEngineClasses.h"
#include "GameEngineLandscapeClasses.h"
#include "Landscape.h"
#include "LevelObjectClasses.h"
#include "LrGame.h"
#include "LrLevelHint.h"
#include "LrMenu.h"
#include "LrMoreGames.h"
#include "LrPackSelect.h"
#include "LrTrackSelect.h"
#include "LrStats.h"
#include "LrSummary.h"
#include "ScGame.h"

void GameRegisterClasses() {
    GameEngineRegisterClasses();
    ClassRegistry::registerClass<GameEngine>("GameEngine");
    ClassRegistry::registerClass<ScGame>("ScGame");
    ClassRegistry::registerClass<LrGame>("LrGame");
    ClassRegistry::registerClass<LrMenu>("LrMenu");
    ClassRegistry::registerClass<LrStats>("LrStats");
    ClassRegistry::registerClass<LrLevelHint>("LrLevelHint");
    ClassRegistry::registerClass<LrSummary>("LrSummary");
    ClassRegistry::registerClass<LrPackSelect>("LrPackSelect");
    ClassRegistry::registerClass<LrMoreGames>("LrMoreGames");
    registerTrackSelectClasses();
    GameRegisterLevelClasses();
}

void GameRegisterLevelClasses() {
    GameEngineLandscapeClasses::setLevelParameters(&Landscape::landscapeParameters());
    LevelObjectClasses::registerClasses();
}
