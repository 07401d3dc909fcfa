#include "ScGame.h"

void ScGame::onEnter() {
    showLayerWithName("LrGame");
    GameEngineScene::onEnter();
}
