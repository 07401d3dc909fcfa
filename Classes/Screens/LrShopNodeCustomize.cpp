/*
 * Runs the customisable bike's card: three bars of ten green and ten white sprites made in code,
 * tinted captions, and eight arrows that change the bike. The arrows stay disabled, so ordinary
 * touches miss them; hasHit() enables them only while it forwards a tap on the active card. Arrow
 * handlers change a speed, brake or agility modifier through stepModifier() or the base bike
 * through setBaseBike(), both of which update and save the bike. show() blanks the card and
 * update() fades it in, dimming arrows and bars on a locked bike.
 */
#include "LrShopNodeCustomize.h"

#include <algorithm>

#include "BikeInfoManager.h"
#include "CCActionInterval.h"
#include "CCTextureCache.h"

void LrShopNodeCustomize::setProperty(const std::string& name, CCNode* node) {
    using C = LrShopNodeCustomize;
    // Built once; names not listed go on to LrBikeCard.
    static const GameEngineMenuMembers members{
        menuMember("lbInfo1", &C::lbInfo1),                 menuMember("lbItem1", &C::lbItem1),
        menuMember("lbItem2", &C::lbItem2),                 menuMember("lbItem3", &C::lbItem3),
        menuMember("arrowLeft1", &C::arrowLeft1),
        menuMember("arrowLeft2", &C::arrowLeft2),           menuMember("arrowLeft3", &C::arrowLeft3),
        menuMember("arrowLeft4", &C::arrowLeft4),           menuMember("arrowRight1", &C::arrowRight1),
        menuMember("arrowRight2", &C::arrowRight2),         menuMember("arrowRight3", &C::arrowRight3),
        menuMember("arrowRight4", &C::arrowRight4),         menuMember("bar1", &C::bar1),
        menuMember("bar2", &C::bar2),                       menuMember("bar3", &C::bar3),
    };
    if (!members.bind(*this, name, node)) LrBikeCard::setProperty(name, node);
}

SEL_CallFuncO LrShopNodeCustomize::clickHandler(std::string_view selector) const {
    using C = LrShopNodeCustomize;
    static const SelectorTable handlers{
        {"arrowLeft1Clicked:", callfuncO_selector(C::arrowLeft1Clicked)},
        {"arrowRight1Clicked:", callfuncO_selector(C::arrowRight1Clicked)},
        {"arrowLeft2Clicked:", callfuncO_selector(C::arrowLeft2Clicked)},
        {"arrowRight2Clicked:", callfuncO_selector(C::arrowRight2Clicked)},
        {"arrowLeft3Clicked:", callfuncO_selector(C::arrowLeft3Clicked)},
        {"arrowRight3Clicked:", callfuncO_selector(C::arrowRight3Clicked)},
        {"arrowLeft4Clicked:", callfuncO_selector(C::arrowLeft4Clicked)},
        {"arrowRight4Clicked:", callfuncO_selector(C::arrowRight4Clicked)},
    };
    // Selector names carry the trailing colon; unmatched ones fall through to LrBikeCard.
    if (SEL_CallFuncO handler = handlers.find(selector)) return handler;
    return LrBikeCard::clickHandler(selector);
}

std::array<GameEngineImageButton*, 8> LrShopNodeCustomize::arrows() const {
    return {arrowLeft1, arrowLeft2, arrowLeft3, arrowLeft4, arrowRight1, arrowRight2, arrowRight3, arrowRight4};
}

void LrShopNodeCustomize::initLayer() {
    LrBikeCard::initLayer();
    setUpBikeCard();
    disableButtons(true);
    GameEngineSprite* anchors[kBars] = {bar1, bar2, bar3};
    for (int b = 0; b < kBars; ++b) {
        // Each bar's segments start at its anchor's authored place; a missing anchor puts them at
        // the origin.
        const CGPoint at = anchors[b] ? anchors[b]->initialPosition() : CGPointZero;
        for (int j = 0; j < kSegments; ++j) {
            _spOn[b][j] = CCSprite::spriteWithFile("menuBarGreen.png");
            _spOff[b][j] = CCSprite::spriteWithFile("menuBarWhite.png");
            for (CCSprite* segment : {_spOn[b][j].get(), _spOff[b][j].get()}) {
                if (!segment) continue;
                // Segments are 10 apart along x: segment 3 of a bar anchored at (200, 50) sits at
                // (230, 50). A segment's green and white sprites share a place, and
                // setModifierValue() shows one of them.
                segment->setPosition(CGPoint{at.x + 10.0 * j, at.y});
                addChild(segment, 1);
            }
        }
    }
}

void LrShopNodeCustomize::setModifierValue(int32_t bar, int32_t value) {
    if (bar < 0 || bar >= kBars) return;
    for (int j = 0; j < kSegments; ++j) {
        // Example: value 4 shows segments 0 to 3 green and 4 to 9 white; 0 or less is all white,
        // 10 or more all green.
        const bool on = j < value;
        if (_spOn[bar][j]) _spOn[bar][j]->setVisible(on);
        if (_spOff[bar][j]) _spOff[bar][j]->setVisible(!on);
    }
}

void LrShopNodeCustomize::updateModifierValues() {
    // Without a bike the bars keep what they show.
    if (!_bikeInfo) return;
    setModifierValue(0, _bikeInfo->modifierSpeed());
    setModifierValue(1, _bikeInfo->modifierBrake());
    setModifierValue(2, _bikeInfo->modifierAgility());
}

void LrShopNodeCustomize::disableButtons(bool disabled) {
    for (GameEngineImageButton* arrow : arrows())
        if (arrow) arrow->setDisabled(disabled);
}

void LrShopNodeCustomize::show() {
    LrBikeCard::show();
    if (auto* info = dynamic_cast<CCNodeRGBA*>(lbInfo1)) info->setColor(ccColor3B{255, 255, 255});
    const bool unlocked = _bikeInfo && _bikeInfo->isUnlocked();
    // Captions are black on an unlocked bike and white on a locked one.
    const ccColor3B tint = unlocked ? ccColor3B{0, 0, 0} : ccColor3B{255, 255, 255};
    for (GameEngineNodeProtocol* item : {lbItem1, lbItem2, lbItem3})
        if (auto* node = dynamic_cast<CCNodeRGBA*>(item)) node->setColor(tint);
    showBadges();
    // Blanks the card and its bar segments so that update()'s fades start from transparent.
    if (_shouldAnimate) {
        setNodesOpacity(0);
        for (auto& row : _spOn)
            for (auto& segment : row)
                if (segment) segment->setOpacity(0);
        for (auto& row : _spOff)
            for (auto& segment : row)
                if (segment) segment->setOpacity(0);
    }
    update();
}

void LrShopNodeCustomize::update() {
    const bool unlocked = _bikeInfo && _bikeInfo->isUnlocked();
    const uint8_t dim = unlocked ? 255 : kDim;
    const auto arrowList = arrows();
    for (const Ref<CCNode>& ref : nodes()) {
        CCNode* node = ref.get();
        uint8_t target = 255;
        if (node == spPreviewLocked)
            target = unlocked ? 0 : 255;
        else if (node == spPreviewUnlocked)
            target = unlocked ? 255 : 0;
        else if (std::find(arrowList.begin(), arrowList.end(), node) != arrowList.end())
            target = dim;
        fadeTo(node, 0.1, 0.2, target);
    }
    for (auto* rows : {&_spOn, &_spOff})
        for (auto& row : *rows)
            for (auto& segment : row) fadeTo(segment.get(), 0.1, 0.2, dim);
    // Preview and bars are redrawn after the fades start, from the bike's current base and
    // modifiers.
    updateBikePreview();
    updateModifierValues();
}

void LrShopNodeCustomize::fadeOut() {
    // Fades only the bar segments to transparent over 0.3 s, starting at once.
    for (auto* rows : {&_spOn, &_spOff})
        for (auto& row : *rows)
            for (auto& segment : row) fadeTo(segment.get(), 0, 0.3, 0);
}

int32_t LrShopNodeCustomize::hasHit(const CGPoint& point) {
    if (!cardHit(point)) return kHitNone;
    // A card whose select button shows answers kHitSelect before any arrow is tried.
    if (btnSelect && btnSelect->visible()) return kHitSelect;
    if (btnActive && btnActive->visible()) {
        // The arrows are enabled for this one forwarded tap only, and the answer in this case
        // stays kHitNone.
        disableButtons(false);
        // The arrows test the point against their own place in the world.
        ccDown(point);
        disableButtons(true);
    }
    return kHitNone;
}

void LrShopNodeCustomize::stepModifier(int32_t bar, int32_t delta) {
    if (!_bikeInfo) return;
    // Example: speed 10 with +1 stays 10, 1 with -1 stays 1, and 5 with -1 gives 4.
    auto clampStep = [delta](int32_t value) { return std::clamp(value + delta, 1, 10); };
    if (bar == 0) _bikeInfo->setModifierSpeed(clampStep(_bikeInfo->modifierSpeed()));
    if (bar == 1) _bikeInfo->setModifierBrake(clampStep(_bikeInfo->modifierBrake()));
    if (bar == 2) _bikeInfo->setModifierAgility(clampStep(_bikeInfo->modifierAgility()));
    // The bike is updated, then saved, and only then are the bars redrawn from the stored values.
    _bikeInfo->update();
    _bikeInfo->save();
    updateModifierValues();
}

void LrShopNodeCustomize::setBaseBike(BikeInfo* base) {
    // A null base, or a card without a bike, leaves everything unchanged.
    if (!_bikeInfo || !base) return;
    // Only the base bike's name is stored; the preview is redrawn and the bars are left alone,
    // since the modifiers do not change.
    _bikeInfo->setModifierRealBike(base->name());
    _bikeInfo->update();
    _bikeInfo->save();
    updateBikePreview();
}

void LrShopNodeCustomize::arrowLeft1Clicked(Object*) { stepModifier(0, -1); }
void LrShopNodeCustomize::arrowRight1Clicked(Object*) { stepModifier(0, 1); }
void LrShopNodeCustomize::arrowLeft2Clicked(Object*) { stepModifier(1, -1); }
void LrShopNodeCustomize::arrowRight2Clicked(Object*) { stepModifier(1, 1); }
void LrShopNodeCustomize::arrowLeft3Clicked(Object*) { stepModifier(2, -1); }
void LrShopNodeCustomize::arrowRight3Clicked(Object*) { stepModifier(2, 1); }

void LrShopNodeCustomize::arrowLeft4Clicked(Object*) {
    // Steps from the current base's name to the previous bike; arrowRight4Clicked goes to the next
    // one.
    if (_bikeInfo) setBaseBike(BikeInfoManager::Instance()->getPrevBikeWithName(_bikeInfo->modifierRealBike()));
}

void LrShopNodeCustomize::arrowRight4Clicked(Object*) {
    if (_bikeInfo) setBaseBike(BikeInfoManager::Instance()->getNextBikeWithName(_bikeInfo->modifierRealBike()));
}
