/*
 * Fills the class registry at startup. GameRegisterClasses first lets the engine register its own
 * classes. It then binds each game class to the string name by which scenes and layers are looked
 * up, such as "ScGame" in GameEngine::runGame and "LrMenu" in onBackKey, and ends with the level
 * classes. GameRegisterLevelClasses can also run alone, since it touches only the landscape
 * parameter table and the level-object classes.
 */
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
#include "LrPause.h"
#include "LrShop.h"
#include "LrShopNode.h"
#include "LrShopNodeCustomize.h"
#include "LrShopNodeFacebook.h"
#include "LrMoreGames.h"
#include "LrPackSelect.h"
#include "LrTrackSelect.h"
#include "LrStats.h"
#include "LrSummary.h"
#include "LrSummaryGarage.h"
#include "LrSummaryLeaderboard.h"
#include "LrSummaryMoreGames.h"
#include "LrSummaryMultiplayer.h"
#include "LrSummaryNewBike.h"
#include "LrSummaryNewPack.h"
#include "LrSummaryTime.h"
#include "ScGame.h"

void GameRegisterClasses() {
    // The engine's classes are registered before any of the game's.
    GameEngineRegisterClasses();
    ClassRegistry::registerClass<GameEngine>("GameEngine");
    ClassRegistry::registerClass<ScGame>("ScGame");
    ClassRegistry::registerClass<LrGame>("LrGame");
    ClassRegistry::registerClass<LrMenu>("LrMenu");
    ClassRegistry::registerClass<LrStats>("LrStats");
    ClassRegistry::registerClass<LrLevelHint>("LrLevelHint");
    ClassRegistry::registerClass<LrSummary>("LrSummary");
    ClassRegistry::registerClass<LrPause>("LrPause");
    ClassRegistry::registerClass<LrSummaryNewBike>("LrSummaryNewBike");
    ClassRegistry::registerClass<LrSummaryNewPack>("LrSummaryNewPack");
    ClassRegistry::registerClass<LrSummaryTime>("LrSummaryTime");
    ClassRegistry::registerClass<LrSummaryMultiplayer>("LrSummaryMultiplayer");
    ClassRegistry::registerClass<LrSummaryLeaderboard>("LrSummaryLeaderboard");
    ClassRegistry::registerClass<LrSummaryGarage>("LrSummaryGarage");
    ClassRegistry::registerClass<LrSummaryMoreGames>("LrSummaryMoreGames");
    ClassRegistry::registerClass<LrShop>("LrShop");
    ClassRegistry::registerClass<LrShopNode>("LrShopNode");
    ClassRegistry::registerClass<LrShopNodeCustomize>("LrShopNodeCustomize");
    ClassRegistry::registerClass<LrShopNodeFacebook>("LrShopNodeFacebook");
    ClassRegistry::registerClass<LrPackSelect>("LrPackSelect");
    ClassRegistry::registerClass<LrMoreGames>("LrMoreGames");
    // Track selection registers its classes through its own function rather than in this list.
    registerTrackSelectClasses();
    GameRegisterLevelClasses();
}

void GameRegisterLevelClasses() {
    // The landscape parameter table is handed over before the level-object classes are registered.
    GameEngineLandscapeClasses::setLevelParameters(&Landscape::landscapeParameters());
    LevelObjectClasses::registerClasses();
}
