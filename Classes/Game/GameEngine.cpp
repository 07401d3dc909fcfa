/*
 * Starts the game by showing the "ScGame" scene, and routes the back key to that scene's "LrMenu"
 * layer, answering false when either is absent.
 */
#include "GameEngine.h"

#include "GameEngineController.h"
#include "GameEngineMenuLayer.h"
#include "GameEngineScene.h"

void GameEngine::runGame() { GameEngineController::Instance()->showScene("ScGame", true); }

bool GameEngine::onBackKey() {
    GameEngineScene* scene = GameEngineController::Instance()->getSceneWithName("ScGame", false);
    if (!scene) return false;
    GameEngineMenuLayer* menu = scene->getLayerWithName("LrMenu");
    return menu ? menu->onBackKey() : false;
}
