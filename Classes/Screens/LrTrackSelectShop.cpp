/*
 * The garage tile answers taps with 3 instead of a track tile's 1, so a page's hasHit tells the
 * two apart; its show fades in its nodes and never draws stars.
 */
#include "LrTrackSelectShop.h"

#include "LrFade.h"
#include "LrPackSelectNode.h"

void LrTrackSelectShop::setProperty(const std::string& name, CCNode* node) {
    static const GameEngineMenuMembers members{menuMember("spPreview", &LrTrackSelectShop::spPreview)};
    if (!members.bind(*this, name, node)) GameEngineMenuLayer::setProperty(name, node);
}

void LrTrackSelectShop::initLayer() {
    GameEngineMenuLayer::initLayer();
    setScale(1.0f);
}

void LrTrackSelectShop::show() {
    GameEngineMenuLayer::show();
    LrFade::fadeInNodes(this);
}

int LrTrackSelectShop::hasHit(const CGPoint& point) { return LrTapArea::contains(spPreview, point) ? 3 : 0; }
