#include "LrMenu.h"

#include "BikeInfoManager.h"
#include "GameEngineDevice.h"
#include "GameEngineScene.h"
#include "GameEngineSpriteSheet.h"
#include "GameHelper.h"
#include "LrGame.h"
#include "TrackManager.h"

void LrMenu::initLayer() {
    setInitialZOrder(20);
    _label = CCLabelBMFont::labelWithString(" ", "Arial20.fnt");
    if (_label) {
        _label->setPosition(GameEngineDevice::Instance()->logicalScreenCenter());
        addChild(_label.get());
    }
}

void LrMenu::show() {
    GameEngineMenuLayer::show();
    GameEngineSpriteSheet::defaultSpriteSheet()->addToLayer(this, 3);
    GameHelper::Instance()->setMenuLayer(this);
    Track* track = TrackManager::Instance()->selectedTrack();
    BikeInfo* bike = BikeInfoManager::Instance()->selectedBike();
    if (_label)
        _label->setString("Enter: ride " + (track ? track->name() : std::string("-")) + " on " +
                          (bike ? bike->name() : std::string("-")));
}

void LrMenu::hide() {
    GameEngineMenuLayer::hide();
    if (LrGame* game = LrGame::current()) GameEngineSpriteSheet::defaultSpriteSheet()->addToLayer(game, 1);
    if (GameHelper::Instance()->menuLayer() == this) GameHelper::Instance()->setMenuLayer(nullptr);
}

void LrMenu::onMenuShow(bool show) {
    if (!show && isAdded() && sceneDelegate()) sceneDelegate()->hideLayerWithName(layerName());
}

bool LrMenu::onBackKey() {
    if (sceneDelegate() && !sceneDelegate()->isMenuActive()) {
        if (LrGame* game = LrGame::current()) return game->onBackKey();
    }
    return false;
}

void LrMenu::startRace() {
    if (GameEngineScene* scene = sceneDelegate(); scene && scene->isMenuActive()) scene->hideMenu();
}

bool LrMenu::ccDown(const CGPoint& /*point*/) {
    if (!visible() || !isAdded()) return false;
    startRace();
    return true;
}

bool LrMenu::onControllerKeyDown(int key) {
    if (!visible() || !isAdded()) return false;
    if (key == 1) {
        startRace();
        return true;
    }
    return false;
}
