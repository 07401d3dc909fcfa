#include "LrShop.h"

#include "BikeInfoManager.h"
#include "CCActionEase.h"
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
    static const GameEngineMenuMembers members{
        menuMember("btnBack", &LrShop::btnBack),
        menuMember("btnVideo", &LrShop::btnVideo),
        menuMember("lbTitle", &LrShop::lbTitle),
    };
    if (!members.bind(*this, name, node)) GameEngineMenuLayer::setProperty(name, node);
}

SEL_CallFuncO LrShop::clickHandler(std::string_view selector) const {
    static const SelectorTable handlers{
        {"btnBackClicked:", callfuncO_selector(LrShop::btnBackClicked)},
        {"btnVideoClicked:", callfuncO_selector(LrShop::btnVideoClicked)},
    };
    if (SEL_CallFuncO handler = handlers.find(selector)) return handler;
    return GameEngineMenuLayer::clickHandler(selector);
}

void LrShop::initLayer() {
    BikeInfoManager* bikes = BikeInfoManager::Instance();
    _availableBikes = bikes->getBikesCount();
    setInitialZOrder(0);
    _bikeNodes.clear();
    for (const Ref<BikeInfo>& bike : bikes->bikes()) {
        Ref<LrShopCard> card;
        if (bike->customizeable()) {
            Ref<LrShopNodeCustomize> customize = makeRef<LrShopNodeCustomize>();
            customize->initFromDict("menu", "LrShopNodeCustomize");
            _nodeCustomize = customize.get();
            card = Ref<LrShopCard>(customize.get());
        } else {
            card = Ref<LrShopCard>(makeRef<LrShopNode>().get());
            card->initFromDict("menu", "LrShopNode");
        }
        card->setBikeInfo(bike.get());
        card->initLayer();
        _bikeNodes.push_back(card);
    }
    Ref<LrShopNodeFacebook> social = makeRef<LrShopNodeFacebook>();
    social->initFromDict("menu", "LrShopNodeFacebook");
    social->setSceneDelegate(sceneDelegate());
    social->initLayer();
    _bikeNodes.push_back(social);

    _scrollLayer = LrCardStrip::make(std::vector<Ref<CCNode>>(_bikeNodes.begin(), _bikeNodes.end()), 260, 2, 0.9f);
    addChild(_scrollLayer.get(), 0);
    setTouchEnabled(true);
    GameEngineMenuLayer::initLayer();
}

int32_t LrShop::pageOfBike(const std::string& name) const {
    for (size_t i = 0; i < _bikeNodes.size(); ++i) {
        BikeInfo* bike = _bikeNodes[i]->bikeInfo();
        if (bike && bike->name() == name) return int32_t(i);
    }
    return -1;
}

void LrShop::show() {
    _touchLocked = false;
    GameEngineMenuLayer::show();
    for (const Ref<LrShopCard>& card : std::vector<Ref<LrShopCard>>(_bikeNodes)) card->show();
    if (std::optional<std::string> selected = GameEngineStorage::Instance()->getStringValueForKey("SelectedBike")) {
        if (int32_t page = pageOfBike(*selected); page >= 0 && _scrollLayer) _scrollLayer->selectPage(page);
    }
    if (lbTitle) {
        lbTitle->setPosition(CGPoint{lbTitle->position().x, lbTitle->position().y + 100});
        lbTitle->runAction(CCEaseBackOut::actionWithAction(CCMoveBy::actionWithDuration(0.3, CGPoint{0, -100}).get()).get());
    }
    GameEngineAds::Instance()->setLocation("Shop");
    GameHelper* gh = GameHelper::Instance();
    if (gh->shopProductPurchase()) {
        if (int32_t page = pageOfBike(*gh->shopProductPurchase()); page >= 0 && _scrollLayer)
            _scrollLayer->selectPage(page);
        gh->setShopProductPurchase(std::nullopt);
    }
    if (btnVideo && !GameEngineDevice::Instance()->isVideoPlaybackSupported()) btnVideo->hide();
}

void LrShop::hide() {
    if (_scrollLayer) _scrollLayer->hide();
    GameEngineMenuLayer::hide();
}

void LrShop::refreshCards() {
    for (const Ref<LrShopCard>& card : std::vector<Ref<LrShopCard>>(_bikeNodes)) {
        card->setShouldAnimate(false);
        card->hide();
        card->show();
        card->setShouldAnimate(true);
    }
}

void LrShop::selectBike(BikeInfo* bike) {
    if (bike) {
        BikeInfoManager::Instance()->setSelectedBike(bike);
        GameEngineStorage::Instance()->setValueForKeyStringValue("SelectedBike", bike->name());
    }
    refreshCards();
}

void LrShop::update() { refreshCards(); }

bool LrShop::ccDown(const CGPoint& point) {
    GameEngineMenuLayer::ccDown(point);
    return true;
}

void LrShop::ccUp(const CGPoint& point) {
    if (_touchLocked || !visible() || !_scrollLayer || !_scrollLayer->canSelect()) return;
    for (const Ref<LrShopCard>& card : std::vector<Ref<LrShopCard>>(_bikeNodes)) {
        if (card->hasHit(point) != LrShopCard::kHitSelect) continue;
        GameEngineAudio::Instance()->playEffect("click.wav");
        card->runAction(CCSequence::actionOne(CCScaleTo::actionWithDuration(0.2, 1.2f).get(),
                                              CCScaleTo::actionWithDuration(0.2, 1.0f).get())
                            .get());
        selectBike(card->bikeInfo());
    }
}

void LrShop::clickAnimation(CCNode* button, SEL_CallFunc selector, float scale) {
    if (_touchLocked) return;
    _touchLocked = true;
    LrClickFeedback::run(button ? button : this, this, scale, callfunc_selector(LrShop::unlockTouch), selector);
}

void LrShop::btnBackClicked(Object* /*sender*/) {
    if (_touchLocked) return;
    backToMainMenu();
    clickAnimation(btnBack, callfunc_selector(LrShop::showMain), 1.1f);
}

void LrShop::backToMainMenu() {
    for (const Ref<LrShopCard>& card : _bikeNodes)
        for (const Ref<CCNode>& node : card->nodes()) LrShopCard::fadeTo(node.get(), 0, 0.3, 0);
    if (_nodeCustomize) _nodeCustomize->fadeOut();
    if (lbTitle)
        lbTitle->runAction(CCEaseBackIn::actionWithAction(CCMoveBy::actionWithDuration(0.4, CGPoint{0, 100}).get()).get());
}

void LrShop::showMain() {
    GameEngineScene* scene = sceneDelegate();
    if (!scene) return;
    const std::string after = GameHelper::Instance()->layerAfterShop();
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
    clickAnimation(btnVideo, callfunc_selector(LrShop::showVideo), 1.1f);
}

void LrShop::showVideo() {
    GameEngineInterstitial::Instance()->showCampaign("VideoWatch", this, [this](bool watched) { videoFinished(watched); });
}

void LrShop::videoFinished(bool watched) {
    if (!watched) return;
    GameEngineStorage* store = GameEngineStorage::Instance();
    if (_scrollLayer) {
        const int32_t page = _scrollLayer->currentScreen();
        if (page >= 0 && page < int32_t(_bikeNodes.size())) {
            // Only an ordinary bike card counts its own videos.
            if (auto* card = dynamic_cast<LrShopNode*>(_bikeNodes[size_t(page)].get()); card && card->bikeInfo())
                store->addToValueForKeyAddInt("VideosWatchedKey_" + card->bikeInfo()->name(), 1);
        }
    }
    store->addToValueForKeyAddInt("VideosWatched", 1);
    selectBike(nullptr);
}

bool LrShop::onBackKey() {
    if (!visible()) return false;
    btnBackClicked(btnBack);
    return true;
}

bool LrShop::onControllerKeyDown(int key) {
    if (!visible() || !_scrollLayer) return GameEngineMenuLayer::onControllerKeyDown(key);
    if (_scrollLayer->selectPageForControllerKey(key)) return true;
    if (key == 1) {
        ccUp(GameEngineDevice::Instance()->logicalScreenCenter());
        return true;
    }
    return GameEngineMenuLayer::onControllerKeyDown(key);
}
