/*
 * Runs the pack selection screen. initLayer creates one tile per track pack, then the garage tile
 * and the like tile, in that fixed order in _packNodes, and hands them to a card strip; show then
 * adds as pages only the tiles the current mode needs. A released touch asks each visible tile for
 * its hit code (1 pack, 3 garage, 4 like) and acts on it, while _touchLocked keeps further taps
 * out until a click feedback or shake finishes. The page in view is saved to storage when leaving
 * by back, garage or a pack, and restored on the next show.
 */
#include "LrPackSelect.h"

#include "BikeInfo.h"
#include "BikeInfoManager.h"
#include "CCActionInstant.h"
#include "CCActionInterval.h"
#include "CCDirector.h"
#include "GameEngineAds.h"
#include "GameEngineAudio.h"
#include "GameEngineMultiplayer.h"
#include "GameEngineScene.h"
#include "GameEngineStorage.h"
#include "GameHelper.h"
#include "LrCardStrip.h"
#include "LrClickFeedback.h"
#include "LrFade.h"
#include "LrPackSelectFacebook.h"
#include "LrPackSelectNode.h"
#include "LrPackSelectShop.h"
#include "TrackManager.h"
#include "TrackPack.h"

// Binds the description's named nodes to the two button members; any other name is passed to the
// titled screen.
void LrPackSelect::setProperty(const std::string& name, CCNode* node) {
    static const GameEngineMenuMembers members{menuMember("btnGarage", &LrPackSelect::btnGarage),
                                               menuMember("btnGo", &LrPackSelect::btnGo)};
    if (!members.bind(*this, name, node)) LrTitledScreen::setProperty(name, node);
}

// Maps selector names from the layer description to handlers; unknown selectors fall back to the
// titled screen.
SEL_CallFuncO LrPackSelect::clickHandler(std::string_view selector) const {
    static const SelectorTable handlers{{"btnBackClicked:", callfuncO_selector(LrPackSelect::btnBackClicked)},
                                        {"btnGarageClicked:", callfuncO_selector(LrPackSelect::btnGarageClicked)},
                                        {"btnGoClicked:", callfuncO_selector(LrPackSelect::btnGoClicked)}};
    if (SEL_CallFuncO handler = handlers.find(selector)) return handler;
    return LrTitledScreen::clickHandler(selector);
}

void LrPackSelect::initLayer() {
    const auto& packs = TrackManager::Instance()->trackPacks();
    _availablePacks = int32_t(packs.size());
    setInitialZOrder(0);
    _packNodes.clear();
    // makePage runs the lambda before initLayer, so each tile has its pack when its own initLayer
    // loads the theme previews and header; the lambda's reference to pack is used only during that
    // call.
    for (const Ref<TrackPack>& pack : packs)
        _packNodes.push_back(makePage<LrPackSelectNode>("LrPackSelectNode", sceneDelegate(),
                                                        [&](LrPackSelectNode& tile) { tile.setTrackPack(pack.get()); }));
    // The garage and like tiles get no pack, so trackPack() stays null for them, which show relies
    // on to leave them out of the pack pages.
    Ref<LrPackSelectShop> shop = makePage<LrPackSelectShop>("LrPackSelectShop", sceneDelegate());
    _nodeShop = shop.get();
    _packNodes.push_back(shop);
    Ref<LrPackSelectFacebook> like = makePage<LrPackSelectFacebook>("LrPackSelectFacebook", sceneDelegate());
    _nodeFacebook = like.get();
    _packNodes.push_back(like);

    // show adds pages in this same order, and show and setLastSelectedPack treat a page number as
    // an index into _packNodes.
    _scrollLayer = LrCardStrip::make(std::vector<Ref<CCNode>>(_packNodes.begin(), _packNodes.end()),
                                     LrCardStrip::Spacing{250, 250, 220}, ccColor4B{50, 50, 50, 255},
                                     CCDirector::sharedDirector()->winSize().width / 2, 2, 0.7f);
    addChild(_scrollLayer.get(), 0);
    setTouchEnabled(true);
    LrTitledScreen::initLayer();
}

void LrPackSelect::show() {
    // Clears any lock left from the last visit, then empties the strip and hides every tile so
    // each show rebuilds the pages from scratch.
    _touchLocked = false;
    LrTitledScreen::show();
    if (btnGo) btnGo->hide();
    _scrollLayer->removeAllPages();
    for (const Ref<LrPackSelectNode>& node : _packNodes) node->hide();
    GameEngineMultiplayer* live = GameEngineMultiplayer::Instance();
    // Registers as the match listener whenever connected, host or client, so cancel and disconnect
    // calls reach this screen.
    if (live && live->isConnected()) live->setDelegate(this);
    // A connected client gets only the garage tile as a lobby page plus the Go button; the host
    // and offline play get every pack tile.
    if (live && live->isConnected() && live->isClient()) {
        _scrollLayer->addPage(_nodeShop);
        _scrollLayer->selectPage(0);
        if (lbTitle) lbTitle->setString("Multiplayer Lobby");
        if (btnGo) btnGo->show();
        _nodeShop->show();
    } else {
        for (const Ref<LrPackSelectNode>& node : _packNodes) {
            // Only pack tiles have a pack; this skips the garage and like tiles, which are added
            // below only when offline.
            if (!node->trackPack()) continue;
            _scrollLayer->addPage(node.get());
            node->show();
        }
        if (!live || !live->isConnected()) {
            _scrollLayer->addPage(_nodeShop);
            _nodeShop->show();
            _scrollLayer->addPage(_nodeFacebook);
            _nodeFacebook->show();
        }
        int32_t page = 0;
        // Restores the saved page by taking the matching index in _packNodes as the page, e.g.
        // with packs A, B, C a saved "B" selects page 1 and "shop" page 3; no key or no match
        // leaves page 0.
        if (std::optional<std::string> last = GameEngineStorage::Instance()->getStringValueForKey("lastSelectedPack")) {
            for (size_t i = 0; i < _packNodes.size(); ++i) {
                LrPackSelectNode* node = _packNodes[i].get();
                const bool match = *last == "shop" ? node == _nodeShop
                                                    : node->trackPack() && node->trackPack()->name() == *last;
                if (match) {
                    page = int32_t(i);
                    break;
                }
            }
        }
        _scrollLayer->selectPage(page);
        if (lbTitle) lbTitle->setString("Select Stage");
    }
    slideTitleIn();
    GameEngineAds::Instance()->setLocation("TrackSelect");
}

void LrPackSelect::shakeTile(CCNode* tile) {
    GameEngineAudio::Instance()->playEffect("buzz.wav");
    _touchLocked = true;
    // Rotates to -2 degrees in 0.1 s, back by +2 in 0.2 s, holds for 0.1 s, then unlocks touch, so
    // taps are ignored for about 0.4 s.
    tile->runAction(CCSequence::actions({CCRotateTo::actionWithDuration(0.1, -2).get(), CCRotateBy::actionWithDuration(0.2, 2).get(),
                                         CCRotateBy::actionWithDuration(0.1, 0).get(),
                                         CCCallFunc::actionWithTarget(this, callfunc_selector(LrPackSelect::unlockTouch)).get()})
                        .get());
}

void LrPackSelect::ccUp(const CGPoint& point) {
    // A released touch taps a tile only when not locked, visible and the strip allows a selection.
    if (!canTapPage()) return;
    GameEngineAudio* audio = GameEngineAudio::Instance();
    // Loops over a copy of the tile list and does not stop at the first hit; invisible tiles, not
    // on a page in this mode, are skipped.
    for (const Ref<LrPackSelectNode>& holder : std::vector<Ref<LrPackSelectNode>>(_packNodes)) {
        LrPackSelectNode* node = holder.get();
        if (!node->visible()) continue;
        const int code = node->hasHit(point);
        // Code 1 comes from a pack tile's preview; the garage tile answers 3 and the like tile 4,
        // and 4 needs nothing more here since the tile already started the like.
        if (code == 1) {
            TrackPack* pack = node->trackPack();
            if (!pack) continue;
            // The saved page is written later, in startGameWithSelectedTrack after the pulse ends,
            // and the lock set below is not released here.
            if (pack->isUnlocked()) {
                TrackManager::Instance()->setSelectedTrackPack(pack);
                audio->playEffect("click.wav");
                LrClickFeedback::pulse(node, this, callfunc_selector(LrPackSelect::startGameWithSelectedTrack));
                moveTitleUp(0.4);
                _touchLocked = true;
            } else if (!pack->requiredBike().empty()) {
                BikeInfo* bike = BikeInfoManager::Instance()->getBikeWithName(pack->requiredBike());
                // An unknown bike name ends the whole tap with no sound.
                if (!bike) return;
                if (!bike->isUnlocked()) {
                    audio->playEffect("buzz.wav");
                    setLastSelectedPack();
                    // LrShop::show opens on this bike's page and then clears the request; the
                    // garage's back button returns to the layer named next.
                    GameHelper::Instance()->setShopProductPurchase(bike->name());
                    GameHelper::Instance()->setLayerAfterShop("LrPackSelect");
                    unlockTouch();
                    if (GameEngineScene* scene = sceneDelegate()) scene->showLayerWithNameHideLayersWithName("LrShop", {layerName()});
                    return;
                }
                // The bike is unlocked but the pack is not: the same shake.
                shakeTile(node);
            } else {
                shakeTile(node);
            }
        } else if (code == 3) {
            // Code 3 is the garage tile: the page is saved first so returning from the garage
            // lands on it; touch is not locked here.
            setLastSelectedPack();
            audio->playEffect("click.wav");
            LrClickFeedback::pulse(node, this, callfunc_selector(LrPackSelect::shop));
            moveTitleUp(0.4);
        }
    }
}

void LrPackSelect::btnBackClicked(Object* sender) {
    if (_touchLocked) return;
    // The page is saved before the tiles fade out, then showMain runs after the button's click
    // feedback.
    setLastSelectedPack();
    backToMainMenu();
    clickAnimation(dynamic_cast<CCNode*>(sender), callfunc_selector(LrPackSelect::showMain), 1.1f);
}

void LrPackSelect::btnGarageClicked(Object* sender) {
    if (_touchLocked) return;
    setLastSelectedPack();
    clickAnimation(dynamic_cast<CCNode*>(sender), callfunc_selector(LrPackSelect::shop), 1.1f);
}

void LrPackSelect::btnGoClicked(Object* sender) {
    if (_touchLocked) return;
    clickAnimation(dynamic_cast<CCNode*>(sender), callfunc_selector(LrPackSelect::multiplayerGo), 1.1f);
}

// Go button of the lobby: asks the match to synchronise the game configuration.
void LrPackSelect::multiplayerGo() { GameEngineMultiplayer::Instance()->synchronizeGameConfiguration(); }

bool LrPackSelect::ccDown(const CGPoint& point) {
    GameEngineMultiplayer* live = GameEngineMultiplayer::existingInstance();
    if (visible() && live && live->handleMessageCancel()) {
        live->close();
        return true;
    }
    return LrTitledScreen::ccDown(point);
}

void LrPackSelect::multiplayerCancelled() { multiplayerDisconnected(); }

void LrPackSelect::multiplayerDisconnected() {
    // Touch is turned back on whatever layer is showing.
    setTouchEnabled(true);
    // Only the lobby on screen goes back; a screen opened from it (the
    // garage) stays and returns here unconnected.
    GameEngineScene* scene = sceneDelegate();
    if (scene && visible()) scene->showLayerWithNameHideLayersWithName("LrMenu", {layerName()});
}

void LrPackSelect::showMain() {
    GameEngineMultiplayer* live = GameEngineMultiplayer::Instance();
    // While connected, Back only closes the match and does not switch layers here.
    if (live && live->isConnected()) {
        live->close();
        return;
    }
    if (GameEngineScene* scene = sceneDelegate()) scene->showLayerWithNameHideLayersWithName("LrMenu", {layerName()});
}

void LrPackSelect::shop() {
    unlockTouch();
    // The garage's back button returns to the layer named here.
    GameHelper::Instance()->setLayerAfterShop(layerName());
    if (GameEngineScene* scene = sceneDelegate()) scene->showLayerWithNameHideLayersWithName("LrShop", {layerName()});
}

void LrPackSelect::startGameWithSelectedTrack() {
    // Saves the page here, after the pulse, because ccUp's unlocked-pack path did not save it.
    setLastSelectedPack();
    TrackPack* pack = TrackManager::Instance()->selectedTrackPack();
    GameEngineScene* scene = sceneDelegate();
    // The pack's class name is the name of its track selection layer; nothing happens without a
    // selected pack or a scene.
    if (pack && scene) scene->showLayerWithNameHideLayersWithName(pack->className(), {layerName()});
}

void LrPackSelect::setLastSelectedPack() {
    if (!_scrollLayer) return;
    // The current page is used as an index into _packNodes; a page out of range stores nothing.
    const int32_t page = _scrollLayer->currentScreen();
    if (page < 0 || size_t(page) >= _packNodes.size()) return;
    LrPackSelectNode* node = _packNodes[size_t(page)].get();
    // The garage tile is stored as "shop" and a pack tile by pack name; the like tile leaves the
    // stored value as it was.
    if (node == _nodeShop) GameEngineStorage::Instance()->setValueForKeyStringValue("lastSelectedPack", std::string("shop"));
    else if (node != _nodeFacebook && node->trackPack())
        GameEngineStorage::Instance()->setValueForKeyStringValue("lastSelectedPack", node->trackPack()->name());
}

void LrPackSelect::backToMainMenu() {
    // Fades every tile out over 0.3 s, whether on a page or not, while the title moves up in the
    // same time.
    for (const Ref<LrPackSelectNode>& node : _packNodes) LrFade::fadeOutNodes(node.get(), 0.3);
    moveTitleUp(0.3);
}

void LrPackSelect::update() {
    if (!visible()) return;
    // Hide then show reruns each tile's show, which reads the pack's lock, stars and conditions
    // again.
    for (const Ref<LrPackSelectNode>& node : std::vector<Ref<LrPackSelectNode>>(_packNodes)) {
        node->hide();
        node->show();
    }
}

bool LrPackSelect::onBackKey() {
    if (visible()) {
        btnBackClicked(btnBack);
        return true;
    }
    TrackPack* pack = TrackManager::Instance()->selectedTrackPack();
    GameEngineScene* scene = sceneDelegate();
    if (!pack || !scene) return false;
    // Returns false when the pack has no such layer.
    GameEngineMenuLayer* layer = scene->getLayerWithName(pack->className());
    return layer ? layer->onBackKey() : false;
}
