/*
 * Runs the pause layer over a race. show puts up an interstitial and hides the garage button for
 * packs that require a bike; hide takes the interstitial down. Every button hides this layer and
 * resumes the game; restart flags the scene first, and back and garage then open a menu.
 */
#include "LrPause.h"

#include "GameEngineInterstitial.h"
#include "GameEngineKamcord.h"
#include "GameEngineScene.h"
#include "GameHelper.h"
#include "Multiplayer.h"
#include "TrackManager.h"
#include "TrackPack.h"

void LrPause::setProperty(const std::string& name, CCNode* node) {
    static const GameEngineMenuMembers members{
        menuMember("btnPlay", &LrPause::btnPlay),
        menuMember("btnBack", &LrPause::btnBack),
        menuMember("btnRestart", &LrPause::btnRestart),
        menuMember("btnGarage", &LrPause::btnGarage),
    };
    if (!members.bind(*this, name, node)) LrBase::setProperty(name, node);
}

SEL_CallFuncO LrPause::clickHandler(std::string_view selector) const {
    static const SelectorTable handlers{
        {"btnPlayClicked:", callfuncO_selector(LrPause::btnPlayClicked)},
        {"btnRestartClicked:", callfuncO_selector(LrPause::btnRestartClicked)},
        {"btnBackClicked:", callfuncO_selector(LrPause::btnBackClicked)},
        {"btnGarageClicked:", callfuncO_selector(LrPause::btnGarageClicked)},
    };
    if (SEL_CallFuncO handler = handlers.find(selector)) return handler;
    return LrBase::clickHandler(selector);
}

void LrPause::initLayer() { setInitialZOrder(10); }

void LrPause::show() {
    GameEngineInterstitial::Instance()->show(this, "Pause", 100);
    LrBase::show();
    TrackPack* pack = TrackManager::Instance()->selectedTrackPack();
    // Packs tied to a required bike offer no garage from the pause screen.
    if (pack && !pack->requiredBike().empty() && btnGarage) btnGarage->hide();
}

void LrPause::hide() {
    GameEngineInterstitial::Instance()->hide();
    LrBase::hide();
}

void LrPause::btnPlayClicked(Object* /*sender*/) {
    GameEngineScene* scene = sceneDelegate();
    if (!scene) return;
    scene->hideLayerWithName(layerName());
    scene->resumeGame();
}

void LrPause::btnRestartClicked(Object* /*sender*/) {
    GameEngineScene* scene = sceneDelegate();
    if (!scene) return;
    // The restart request is set before the layer hides and the game resumes.
    scene->setIsRestartRequested(true);
    scene->hideLayerWithName(layerName());
    scene->resumeGame();
}

void LrPause::btnBackClicked(Object* /*sender*/) {
    GameEngineScene* scene = sceneDelegate();
    if (!scene) return;
    scene->hideLayerWithName(layerName());
    scene->resumeGame();
    TrackPack* pack = TrackManager::Instance()->selectedTrackPack();
    // Without a selected pack, Back goes to pack selection.
    scene->showMenu(pack ? pack->className() : std::string("LrPackSelect"));
}

void LrPause::btnGarageClicked(Object* /*sender*/) {
    GameEngineScene* scene = sceneDelegate();
    if (!scene) return;
    scene->hideLayerWithName(layerName());
    // Any recording in progress is discarded before leaving for the garage.
    GameEngineKamcord::Instance()->stopRecordingAndDiscardVideo();
    scene->resumeGame();
    scene->showMenu("LrShop");
    // While connected the garage returns to pack selection; otherwise "LrGame" makes
    // LrShop::showMain hide itself and the menu, back to the race.
    GameHelper::Instance()->setLayerAfterShop(Multiplayer::Instance()->isConnected() ? "LrPackSelect" : "LrGame");
}
