/*
 * Runs the social-page card: show() blanks and fades it in, sets the like icon from the recorded
 * like and registers the card for like changes, and hide() unregisters it before the base hide. A
 * tap on the preview starts the like; a like change refreshes the garage.
 */
#include "LrShopNodeFacebook.h"

#include "GameEngineAudio.h"
#include "GameEngineScene.h"
#include "LrShop.h"

void LrShopNodeFacebook::setProperty(const std::string& name, CCNode* node) {
    static const GameEngineMenuMembers members{
        menuMember("spPreview", &LrShopNodeFacebook::spPreview),
        menuMember("spLikeIcon", &LrShopNodeFacebook::spLikeIcon),
    };
    if (!members.bind(*this, name, node)) LrShopCard::setProperty(name, node);
}

void LrShopNodeFacebook::initLayer() {
    LrShopCard::initLayer();
    setScale(1.0f);
    setTouchEnabled(true);
    _shouldAnimate = true;
}

void LrShopNodeFacebook::show() {
    LrShopCard::show();
    if (_shouldAnimate) setNodesOpacity(0);
    if (spLikeIcon) spLikeIcon->setVisible(GameEngineFacebook::Instance()->hasLiked(kPage));
    update();
    GameEngineFacebook::Instance()->registerFacebookLikeChangedObserver(this);
}

void LrShopNodeFacebook::hide() {
    GameEngineFacebook::Instance()->unRegisterFacebookLikeChangedObserver(this);
    LrShopCard::hide();
}

void LrShopNodeFacebook::update() {
    for (const Ref<CCNode>& node : nodes()) fadeTo(node.get(), 0.1, 0.2, 255);
}

int32_t LrShopNodeFacebook::hasHit(const CGPoint& point) {
    // Only the preview sprite's area counts, and a tap there always answers kHitLike.
    if (!LrTapArea::contains(spPreview, point)) return kHitNone;
    GameEngineAudio::Instance()->playEffect("click.wav");
    GameEngineFacebook::Instance()->initiateLike(kPage);
    return kHitLike;
}

void LrShopNodeFacebook::facebookLikeChanged() {
    // Without a scene delegate, or without a layer named LrShop, nothing is refreshed.
    if (!sceneDelegate()) return;
    if (auto* shop = dynamic_cast<LrShop*>(sceneDelegate()->getLayerWithName("LrShop"))) shop->update();
}
