/*
 * Runs the garage: a card strip of one card per bike plus a closing social card. show restores the
 * page of the stored selected bike, or of a bike requested by another screen, and a select tap on
 * a card stores that bike and refreshes every card. Back returns to whichever layer GameHelper
 * named as the one after the garage, and a watched video adds to stored counters before
 * refreshing.
 */
#include "LrShop.h"

#include "BikeInfoManager.h"
#include "CCActionInstant.h"
#include "CCActionInterval.h"
#include "GameEngineAds.h"
#include "GameEngineAudio.h"
#include "GameEngineDevice.h"
#include "GameEngineInterstitial.h"
#include "GameEngineNodeProtocol.h"
#include "GameEngineScene.h"
#include "GameEngineStorage.h"
#include "GameHelper.h"
#include "LrCardStrip.h"
#include "LrClickFeedback.h"
#include "LrShopNode.h"
#include "LrShopNodeCustomize.h"
#include "LrShopNodeFacebook.h"

void LrShop::setProperty(const std::string& name, CCNode* node) {
    static const GameEngineMenuMembers members{menuMember("btnVideo", &LrShop::btnVideo)};
    if (!members.bind(*this, name, node)) LrTitledScreen::setProperty(name, node);
}

SEL_CallFuncO LrShop::clickHandler(std::string_view selector) const {
    static const SelectorTable handlers{
        {"btnBackClicked:", callfuncO_selector(LrShop::btnBackClicked)},
        {"btnVideoClicked:", callfuncO_selector(LrShop::btnVideoClicked)},
    };
    if (SEL_CallFuncO handler = handlers.find(selector)) return handler;
    return LrTitledScreen::clickHandler(selector);
}

void LrShop::initLayer() {
    BikeInfoManager* bikes = BikeInfoManager::Instance();
    _availableBikes = bikes->getBikesCount();
    setInitialZOrder(0);
    _bikeNodes.clear();
    // Bike cards get no scene; the social-page card needs the garage's.
    for (const Ref<BikeInfo>& bike : bikes->bikes()) {
        const auto setBike = [&](LrShopCard& card) { card.setBikeInfo(bike.get()); };
        // Each customizable bike gets the customizing card; _nodeCustomize keeps the last one
        // made.
        if (bike->customizeable()) {
            Ref<LrShopNodeCustomize> customize = makePage<LrShopNodeCustomize>("LrShopNodeCustomize", nullptr, setBike);
            _nodeCustomize = customize.get();
            _bikeNodes.push_back(customize);
        } else {
            _bikeNodes.push_back(makePage<LrShopNode>("LrShopNode", nullptr, setBike));
        }
    }
    _bikeNodes.push_back(makePage<LrShopNodeFacebook>("LrShopNodeFacebook", sceneDelegate()));

    _scrollLayer = LrCardStrip::make(std::vector<Ref<CCNode>>(_bikeNodes.begin(), _bikeNodes.end()), 260, 2, 0.9f);
    addChild(_scrollLayer.get(), 0);
    setTouchEnabled(true);
    LrTitledScreen::initLayer();
}

// The card index is the page number; the result is -1 when no card holds a bike of that name, and
// cards without a bike are skipped.
int32_t LrShop::pageOfBike(const std::string& name) const {
    for (size_t i = 0; i < _bikeNodes.size(); ++i) {
        BikeInfo* bike = _bikeNodes[i]->bikeInfo();
        if (bike && bike->name() == name) return int32_t(i);
    }
    return -1;
}

void LrShop::show() {
    _touchLocked = false;
    LrTitledScreen::show();
    for (const Ref<LrShopCard>& card : std::vector<Ref<LrShopCard>>(_bikeNodes)) card->show();
    // The stored bike's page comes first; a pending purchase below takes precedence by selecting
    // after it.
    if (std::optional<std::string> selected = GameEngineStorage::Instance()->getStringValueForKey("SelectedBike")) {
        if (int32_t page = pageOfBike(*selected); page >= 0 && _scrollLayer) _scrollLayer->selectPage(page);
    }
    slideTitleIn();
    GameEngineAds::Instance()->setLocation("Shop");
    GameHelper* gh = GameHelper::Instance();
    // A request from pack selection, such as a locked required bike, opens on that bike's page
    // once, since it is cleared right after.
    if (gh->shopProductPurchase()) {
        if (int32_t page = pageOfBike(*gh->shopProductPurchase()); page >= 0 && _scrollLayer)
            _scrollLayer->selectPage(page);
        gh->setShopProductPurchase(std::nullopt);
    }
    if (btnVideo && !GameEngineDevice::Instance()->isVideoPlaybackSupported()) btnVideo->hide();
}

void LrShop::refreshCards() {
    for (const Ref<LrShopCard>& card : std::vector<Ref<LrShopCard>>(_bikeNodes)) {
        // Animation is off while each card is hidden and shown again, so the refresh runs without
        // card animations.
        card->setShouldAnimate(false);
        card->hide();
        card->show();
        card->setShouldAnimate(true);
    }
}

void LrShop::selectBike(BikeInfo* bike) {
    // A null bike only refreshes the cards, as after a watched video.
    if (bike) {
        BikeInfoManager::Instance()->setSelectedBike(bike);
        GameEngineStorage::Instance()->setValueForKeyStringValue("SelectedBike", bike->name());
    }
    refreshCards();
}

void LrShop::update() { refreshCards(); }

void LrShop::ccUp(const CGPoint& point) {
    if (!canTapPage()) return;
    for (const Ref<LrShopCard>& card : std::vector<Ref<LrShopCard>>(_bikeNodes)) {
        // Every card reporting a select hit is selected; the pulse has no callback and touch is
        // not locked.
        if (card->hasHit(point) != LrShopCard::kHitSelect) continue;
        GameEngineAudio::Instance()->playEffect("click.wav");
        LrClickFeedback::pulse(card.get(), this, nullptr);
        selectBike(card->bikeInfo());
    }
}

void LrShop::btnBackClicked(Object* /*sender*/) {
    if (_touchLocked) return;
    backToMainMenu();
    // Falls back to the layer itself as the animated node when the back button is missing, so
    // clickAnimation still runs and calls showMain.
    clickAnimation(btnBack ? static_cast<CCNode*>(btnBack) : this, callfunc_selector(LrShop::showMain), 1.1f);
}

void LrShop::backToMainMenu() {
    for (const Ref<LrShopCard>& card : _bikeNodes)
        for (const Ref<CCNode>& node : card->nodes()) LrShopCard::fadeTo(node.get(), 0, 0.3, 0);
    if (_nodeCustomize) _nodeCustomize->fadeOut();
    moveTitleUp(0.4);
}

void LrShop::showMain() {
    GameEngineScene* scene = sceneDelegate();
    if (!scene) return;
    const std::string after = GameHelper::Instance()->layerAfterShop();
    // "LrGame" is set by the pause screen: hiding the garage and the menu returns to the race.
    if (after == "LrGame") {
        scene->hideLayerWithName(layerName());
        scene->hideMenu();
        return;
    }
    // A garage opened without a layer to return to goes back to the packs.
    scene->showLayerWithNameHideLayersWithName(after.empty() ? std::string("LrPackSelect") : after, {layerName()});
}

void LrShop::btnVideoClicked(Object* /*sender*/) {
    if (!GameEngineDevice::Instance()->isVideoPlaybackSupported() || _touchLocked) return;
    clickAnimation(btnVideo ? static_cast<CCNode*>(btnVideo) : this, callfunc_selector(LrShop::showVideo), 1.1f);
}

void LrShop::showVideo() {
    // The campaign reports through videoFinished whether the video was watched.
    GameEngineInterstitial::Instance()->showCampaign("VideoWatch", this, [this](bool watched) { videoFinished(watched); });
}

void LrShop::videoFinished(bool watched) {
    if (!watched) return;
    GameEngineStorage* store = GameEngineStorage::Instance();
    if (_scrollLayer) {
        const int32_t page = _scrollLayer->currentScreen();
        // E.g. with the card of bike "Y" on the current page, "VideosWatchedKey_Y" rises by 1 and
        // "VideosWatched" by 1; an unwatched video changes neither.
        if (page >= 0 && page < int32_t(_bikeNodes.size())) {
            // Only an ordinary bike card counts its own videos.
            if (auto* card = dynamic_cast<LrShopNode*>(_bikeNodes[size_t(page)].get()); card && card->bikeInfo())
                store->addToValueForKeyAddInt("VideosWatchedKey_" + card->bikeInfo()->name(), 1);
        }
    }
    store->addToValueForKeyAddInt("VideosWatched", 1);
    // Refreshes every card without changing the selected bike.
    selectBike(nullptr);
}
