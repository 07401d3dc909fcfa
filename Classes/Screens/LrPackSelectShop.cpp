/*
 * Runs the garage teaser tile: a bound preview that fades in on show, and hit code 3, which pack
 * selection answers by opening the garage.
 */
#include "LrPackSelectShop.h"

#include "LrFade.h"

void LrPackSelectShop::setProperty(const std::string& name, CCNode* node) {
    static const GameEngineMenuMembers members{menuMember("spPreview", &LrPackSelectShop::spPreview)};
    if (!members.bind(*this, name, node)) GameEngineMenuLayer::setProperty(name, node);
}

void LrPackSelectShop::initLayer() {
    GameEngineMenuLayer::initLayer();
    setScale(1.0f);
}

void LrPackSelectShop::show() {
    GameEngineMenuLayer::show();
    LrFade::fadeInNodes(this);
}

int LrPackSelectShop::hasHit(const CGPoint& point) { return LrTapArea::contains(spPreview, point) ? 3 : 0; }
