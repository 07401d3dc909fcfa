#include "LiveRaceDriver.h"

#include "CCDirector.h"
#include "CCTouchDispatcher.h"
#include "GameEngineController.h"
#include "GameEngineMessageView.h"
#include "GameEngineScene.h"
#include "Log.h"
#include "LrTrackSelect.h"
#include "Multiplayer.h"
#include "TrackManager.h"
#include "TrackPack.h"

namespace {
Ref<LiveRaceDriver>& slot() {
    static Ref<LiveRaceDriver> driver;
    return driver;
}
}  // namespace

void LiveRaceDriver::start(const std::string& matchName) {
    if (matchName.empty()) {
        slot() = nullptr;
        return;
    }
    slot() = makeRef<LiveRaceDriver>();
    slot()->_matchName = matchName;
    if (CCDirector* director = CCDirector::sharedDirector())
        director->scheduler()->scheduleUpdateForTarget(slot().get(), 0, false);
}

LiveRaceDriver* LiveRaceDriver::current() { return slot().get(); }

bool LiveRaceDriver::handleKey(const std::string& key, bool down) {
    LiveRaceDriver* driver = current();
    if (!driver || key != "Escape" || !driver->waiting()) return false;
    if (down) driver->cancel();
    return true;
}

GameEngineScene* LiveRaceDriver::gameScene() const {
    return GameEngineController::Instance()->getSceneWithName("ScGame", false);
}

LrTrackSelect* LiveRaceDriver::shownTrackSelect() const {
    GameEngineScene* scene = gameScene();
    TrackPack* pack = TrackManager::Instance()->selectedTrackPack();
    if (!scene || !pack || !scene->isLayerShown(pack->className())) return nullptr;
    return dynamic_cast<LrTrackSelect*>(scene->getLayerWithName(pack->className()));
}

bool LiveRaceDriver::waiting() const {
    GameEngineMultiplayer* mp = GameEngineMultiplayer::existingInstance();
    return _waitingBox || (mp && mp->handleMessageCancel());
}

void LiveRaceDriver::cancel() {
    _cancelled = true;
    GameEngineMultiplayer* mp = Multiplayer::Instance();
    VMLog("live race: cancelled");
    if (mp->multiplayerState() == GameEngineMultiplayer::kStateMatchmaking) {
        mp->reset();
        if (mp->delegate()) mp->delegate()->multiplayerCancelled();
    } else {
        mp->close();
        multiplayerDisconnected();
    }
}

void LiveRaceDriver::update(double) {
    if (!_touchRegistered) {
        if (CCTouchDispatcher* dispatcher = CCDirector::sharedDirector()->touchDispatcher()) {
            dispatcher->addTargetedDelegate(this, -1000, true);
            _touchRegistered = true;
        }
    }
    if (_cancelled) return;
    Multiplayer* mp = Multiplayer::Instance();
    if (mp->multiplayerState() != GameEngineMultiplayer::kStateIdle) return;
    GameEngineScene* scene = gameScene();
    if (!scene || !scene->isLayerShown("LrMenu")) return;
    VMLog("live race: matchmaking as \"%s\"", _matchName.c_str());
    mp->createMultiplayerGame(this, _matchName);
    if (mp->multiplayerState() == GameEngineMultiplayer::kStateIdle) _cancelled = true;  // no sockets
}

bool LiveRaceDriver::ccTouchBegan(CCTouch*, CCEvent*) {
    if (!waiting()) return false;
    cancel();
    return true;
}

bool LiveRaceDriver::waitForConfiguration(LrTrackSelect* layer) {
    GameEngineMultiplayer* mp = GameEngineMultiplayer::existingInstance();
    if (!layer || !mp || !mp->isConnected()) return false;
    LiveRaceDriver* driver = current();
    if (driver) {
        driver->removeWaitingBox();
        driver->_waitingBox = GameEngineMessageView::messageViewWithHeader("", "Waiting for other player...\n\nTouch to cancel.");
        driver->_boxLayer = layer;
        if (driver->_waitingBox) layer->addChild(driver->_waitingBox.get(), 1000);
        mp->setDelegate(driver);
    }
    mp->synchronizeGameConfiguration();
    return true;
}

void LiveRaceDriver::removeWaitingBox() {
    if (_waitingBox) _waitingBox->removeFromParentAndCleanup(true);
    _waitingBox = nullptr;
    _boxLayer = nullptr;
}

void LiveRaceDriver::multiplayerConnected() {
    GameEngineScene* scene = gameScene();
    if (scene && scene->isLayerShown("LrMenu")) scene->showLayerWithNameHideLayersWithName("LrPackSelect", {"LrMenu"});
}

void LiveRaceDriver::multiplayerStartGame() {
    GameEngineScene* scene = gameScene();
    if (!scene) return;
    VMLog("multiplayerStartGame");
    if (LrTrackSelect* select = shownTrackSelect()) {
        removeWaitingBox();
        select->startGame();
    } else if (scene->isLayerShown("LrPackSelect")) {
        scene->hideLayerWithName("LrPackSelect");
        scene->hideMenu();
    }
}

void LiveRaceDriver::backToMenu() {
    removeWaitingBox();
    GameEngineScene* scene = gameScene();
    if (!scene) return;
    if (LrTrackSelect* select = shownTrackSelect()) {
        select->showMainMenu();
    } else if (scene->isLayerShown("LrPackSelect")) {
        scene->showLayerWithNameHideLayersWithName("LrMenu", {"LrPackSelect"});
    }
}

void LiveRaceDriver::multiplayerCancelled() { backToMenu(); }

void LiveRaceDriver::multiplayerDisconnected() { backToMenu(); }
