/*
 * Runs one pack's track selection. The class name under which the layer was built picks the pack,
 * and initLayer makes one card page per track plus a final shop page. show refreshes the tiles and
 * fades them in. A tapped track is selected, its tile pulses and a loading box appears; then the
 * game starts at once or, in a connected match, after the other player's start callback.
 * _touchLocked is set once a track start is under way and cleared by show, a cancel or a
 * disconnect. Back, the garage and the shop tile each leave through an animation, then switch
 * layers and hide this layer by its class name.
 */
#include "LrTrackSelect.h"

#include "BikeInfo.h"
#include "BikeInfoManager.h"
#include "CCActionInstant.h"
#include "CCActionInterval.h"
#include "ClassRegistry.h"
#include "DirtParticleManager.h"
#include "GameEngineAds.h"
#include "GameEngineAudio.h"
#include "GameEngineDevice.h"
#include "GameEngineMultiplayer.h"
#include "GameEngineScene.h"
#include "GameEngineStorage.h"
#include "GameHelper.h"
#include "Log.h"
#include "LrCardStrip.h"
#include "LrClickFeedback.h"
#include "LrFade.h"
#include "LrTrackSelectNode.h"
#include "LrTrackSelectPage.h"
#include "LrTrackSelectShop.h"
#include "Track.h"
#include "TrackManager.h"
#include "TrackPack.h"

void LrTrackSelect::setProperty(const std::string& name, CCNode* node) {
    static const GameEngineMenuMembers members{menuMember("spLoad", &LrTrackSelect::spLoad),
                                               menuMember("btnGarage", &LrTrackSelect::btnGarage)};
    if (!members.bind(*this, name, node)) LrTitledScreen::setProperty(name, node);
}

SEL_CallFuncO LrTrackSelect::clickHandler(std::string_view selector) const {
    static const SelectorTable handlers{{"btnBackClicked:", callfuncO_selector(LrTrackSelect::btnBackClicked)},
                                        {"btnGarageClicked:", callfuncO_selector(LrTrackSelect::btnGarageClicked)},
                                        {"btnFbClicked:", callfuncO_selector(LrTrackSelect::btnFbClicked)}};
    if (SEL_CallFuncO handler = handlers.find(selector)) return handler;
    return LrTitledScreen::clickHandler(selector);
}

GameEngineMenuLayer* LrTrackSelect::initFromDict(const std::string& fileName, const std::string& layerName) {
    // All thirteen registered classes load the same LrTrackSelect layout. Only the kept class name
    // differs, and it decides the pack and the layer that later switches hide.
    _className = layerName;
    return LrTitledScreen::initFromDict(fileName, "LrTrackSelect");
}

void LrTrackSelect::initLayer() {
    TrackManager* tracks = TrackManager::Instance();
    // The pack of this class; a class that no pack names shows the selected
    // pack, as the layer is made when that pack is chosen.
    _trackPack = nullptr;
    for (const Ref<TrackPack>& pack : tracks->trackPacks())
        if (pack->className() == _className) {
            _trackPack = pack.get();
            break;
        }
    if (!_trackPack) _trackPack = tracks->selectedTrackPack();
    // 0 with no pack at all, in which case the strip holds only the shop page.
    _availableTracks = _trackPack ? int32_t(_trackPack->tracks().size()) : 0;
    setInitialZOrder(0);
    _trackSelectPages.clear();
    if (_trackPack) {
        for (const Ref<Track>& track : _trackPack->tracks()) {
            Ref<LrTrackSelectPage> page = makePage<LrTrackSelectPage>("LrTrackSelectPage", sceneDelegate());
            page->addTrack(track.get());
            _trackSelectPages.push_back(page);
        }
    }
    // The teaser gets its set-up from the page it is added to.
    Ref<LrTrackSelectShop> teaser = makeRef<LrTrackSelectShop>();
    teaser->initFromDict("menu", "LrTrackSelectShop");
    teaser->setSceneDelegate(sceneDelegate());
    // The shop page is always the last card, after every track page.
    Ref<LrTrackSelectPage> shopPage = makePage<LrTrackSelectPage>("LrTrackSelectPage", sceneDelegate());
    shopPage->addLayer(teaser.get());
    _pageSelectShop = shopPage.get();
    _trackSelectPages.push_back(shopPage);

    _scrollLayer = LrCardStrip::make(std::vector<Ref<CCNode>>(_trackSelectPages.begin(), _trackSelectPages.end()),
                                     LrCardStrip::Spacing{380, 300, 280}, ccColor4B{50, 50, 50, 255}, 0, 2, 0.9f);
    addChild(_scrollLayer.get(), 0);
    setTouchEnabled(true);
    LrTitledScreen::initLayer();
}

void LrTrackSelect::show() {
    // A loading box left from the previous track start is still attached when the screen returns,
    // and is removed here.
    if (_loadingView) {
        _loadingView->removeFromParentAndCleanup(true);
        _loadingView = nullptr;
    }
    DirtParticleManager::Instance()->reset();
    _touchLocked = false;
    LrTitledScreen::show();
    // The loading indicator shows only once a track is tapped.
    if (spLoad) spLoad->setVisible(false);
    for (const Ref<LrTrackSelectPage>& page : _trackSelectPages) {
        page->show();
        for (const Ref<LrTrackSelectNode>& tile : page->trackNodes()) {
            tile->update();
            LrFade::fadeInNodes(tile.get());
        }
    }
    slideTitleIn();
    // Only the server registers for the match's start and disconnect callbacks.
    if (GameEngineMultiplayer* live = GameEngineMultiplayer::Instance(); live && live->isServer())
        live->setDelegate(this);
    GameEngineAds::Instance()->setLocation("TrackSelect");
    // A pack that fixes the bike hides the garage, since starting its tracks selects that bike
    // anyway.
    if (btnGarage && _trackPack && !_trackPack->requiredBike().empty()) btnGarage->hide();
}

void LrTrackSelect::hide() {
    if (spLoad) spLoad->setVisible(false);
    LrTitledScreen::hide();
}

void LrTrackSelect::ccUp(const CGPoint& point) {
    // While the waiting box shows, any tap cancels the match instead of picking a tile.
    if (_messageView) {
        cancelWaiting();
        return;
    }
    if (!canTapPage()) return;
    // Loops over a copy of the list, so each page stays referenced for the whole loop even if the
    // list changes during a hit.
    for (const Ref<LrTrackSelectPage>& page : std::vector<Ref<LrTrackSelectPage>>(_trackSelectPages)) {
        LrTrackSelectNode* tile = nullptr;
        const int code = page->hasHit(point, &tile);
        // Code 1 starts the tapped track and 3 opens the shop; any other code does nothing.
        if (code == 1 && tile) {
            GameEngineAudio::Instance()->playEffect("finished.wav");
            if (spLoad) {
                spLoad->setVisible(true);
                // On iPad the indicator moves to a fixed spot; other devices keep the layout's
                // place.
                if (GameEngineDevice::Instance()->isIPad()) spLoad->setPosition(CGPoint{446, 19});
            }
            TrackManager::Instance()->setSelectedTrack(tile->track());
            // Timeline: a 0.4 s pulse, then the loading box, 0.1 s more, then the start.
            tile->runAction(CCSequence::actions(
                                {CCScaleTo::actionWithDuration(0.2, 1.2f).get(), CCScaleTo::actionWithDuration(0.2, 1.0f).get(),
                                 CCCallFunc::actionWithTarget(this, callfunc_selector(LrTrackSelect::showLoading)).get(),
                                 CCDelayTime::actionWithDuration(0.1).get(),
                                 CCCallFunc::actionWithTarget(this, callfunc_selector(LrTrackSelect::startGameWithSelectedTrack)).get()})
                                .get());
            moveTitleUp(0.4);
            // Set only for a track start; the shop path leaves touches open.
            _touchLocked = true;
        } else if (code == 3 && tile) {
            GameEngineAudio::Instance()->playEffect("click.wav");
            LrClickFeedback::pulse(tile, this, callfunc_selector(LrTrackSelect::shop));
            moveTitleUp(0.4);
        }
    }
}

void LrTrackSelect::btnBackClicked(Object* sender) {
    backToMainMenu();
    // The tiles fade and the title rises while the button animates, and the pack selection appears
    // when the animation ends.
    clickAnimation(dynamic_cast<CCNode*>(sender), callfunc_selector(LrTrackSelect::showPackSelect), 1.0f);
}

void LrTrackSelect::btnGarageClicked(Object* sender) {
    // Ignored once a track start is under way.
    if (_touchLocked) return;
    moveTitleUp(0.4);
    clickAnimation(dynamic_cast<CCNode*>(sender), callfunc_selector(LrTrackSelect::shop), 1.1f);
}

void LrTrackSelect::btnFbClicked(Object* sender) {
    clickAnimation(dynamic_cast<CCNode*>(sender), callfunc_selector(LrTrackSelect::checkFacebook), 1.0f);
}

void LrTrackSelect::shop() {
    unlockTouch();
    // Records this class as the layer to return to after the shop.
    GameHelper::Instance()->setLayerAfterShop(_className);
    if (GameEngineScene* scene = sceneDelegate()) scene->showLayerWithNameHideLayersWithName("LrShop", {_className});
}

void LrTrackSelect::showPackSelect() {
    if (GameEngineScene* scene = sceneDelegate()) scene->showLayerWithNameHideLayersWithName("LrPackSelect", {_className});
}

void LrTrackSelect::showMainMenu() {
    if (GameEngineScene* scene = sceneDelegate()) scene->showLayerWithNameHideLayersWithName("LrMenu", {_className});
}

void LrTrackSelect::backToMainMenu() {
    for (const Ref<LrTrackSelectPage>& page : _trackSelectPages) {
        page->show();
        for (const Ref<LrTrackSelectNode>& tile : page->trackNodes()) LrFade::fadeOutNodes(tile.get(), 0.3);
    }
    moveTitleUp(0.3);
}

void LrTrackSelect::showLoading() {
    _loadingView = GameEngineMessageView::messageViewWithHeader("", "Loading...");
    if (_loadingView) addChild(_loadingView.get(), 1000);
}

void LrTrackSelect::startGameWithSelectedTrack() {
    // The required bike is made current and saved under SelectedBike. An unknown name leaves the
    // current bike in place.
    if (_trackPack && !_trackPack->requiredBike().empty()) {
        if (BikeInfo* bike = BikeInfoManager::Instance()->getBikeWithName(_trackPack->requiredBike())) {
            BikeInfoManager::Instance()->setSelectedBike(bike);
            GameEngineStorage::Instance()->setValueForKeyStringValue("SelectedBike", bike->name());
        }
    }
    GameEngineMultiplayer* live = GameEngineMultiplayer::Instance();
    if (live && live->isConnected()) {
        // The race starts when the guest has taken this configuration.
        removeMessageView();
        // ccUp checks this box and turns any tap into a cancel while it exists.
        _messageView = GameEngineMessageView::messageViewWithHeader("", "Waiting for other player...\n\nTouch to cancel.");
        if (_messageView) addChild(_messageView.get(), 1000);
        live->synchronizeGameConfiguration();
        return;
    }
    startGame();
}

void LrTrackSelect::removeMessageView() {
    if (_messageView) _messageView->removeFromParentAndCleanup(true);
    // Clearing the pointer ends the cancel-on-tap mode in ccUp.
    _messageView = nullptr;
}

void LrTrackSelect::cancelWaiting() {
    _touchLocked = false;
    // Closing ends the match, which tells this layer when it still listens;
    // the box is then gone and the way back is not taken twice.
    if (GameEngineMultiplayer* live = GameEngineMultiplayer::existingInstance()) live->close();
    if (_messageView) multiplayerDisconnected();
}

void LrTrackSelect::multiplayerStartGame() {
    VMLog("multiplayerStartGame");
    removeMessageView();
    startGame();
}

void LrTrackSelect::multiplayerDisconnected() {
    _touchLocked = false;
    removeMessageView();
    // A hidden screen only drops the box and unlocks. A visible one fades out and goes to the main
    // menu, not to the pack selection as Back does.
    if (!visible()) return;
    backToMainMenu();
    clickAnimation(btnBack, callfunc_selector(LrTrackSelect::showMainMenu), 1.0f);
}

void LrTrackSelect::startGame() {
    GameEngineScene* scene = sceneDelegate();
    if (!scene) return;
    // Hides this layer by its class name, then the menu.
    scene->hideLayerWithName(_className);
    scene->hideMenu();
}

// Registers the thirteen per-pack class names. The name a layer is built under is the one
// initLayer matches against each pack's className.
void registerTrackSelectClasses() {
    ClassRegistry::registerClass<LrTrackSelect1>("LrTrackSelect1");
    ClassRegistry::registerClass<LrTrackSelect2>("LrTrackSelect2");
    ClassRegistry::registerClass<LrTrackSelect3>("LrTrackSelect3");
    ClassRegistry::registerClass<LrTrackSelect4>("LrTrackSelect4");
    ClassRegistry::registerClass<LrTrackSelect5>("LrTrackSelect5");
    ClassRegistry::registerClass<LrTrackSelect6>("LrTrackSelect6");
    ClassRegistry::registerClass<LrTrackSelect7>("LrTrackSelect7");
    ClassRegistry::registerClass<LrTrackSelect8>("LrTrackSelect8");
    ClassRegistry::registerClass<LrTrackSelect9>("LrTrackSelect9");
    ClassRegistry::registerClass<LrTrackSelect10>("LrTrackSelect10");
    ClassRegistry::registerClass<LrTrackSelect11>("LrTrackSelect11");
    ClassRegistry::registerClass<LrTrackSelect12>("LrTrackSelect12");
    ClassRegistry::registerClass<LrTrackSelect13>("LrTrackSelect13");
}
