/*
 * A summary page whose only tap target is spField; a tap inside it answers kHitMoreGames. The page
 * takes no touches itself, so the summary must ask it.
 */
#include "LrSummaryMoreGames.h"

void LrSummaryMoreGames::setProperty(const std::string& name, CCNode* node) {
    static const GameEngineMenuMembers members{menuMember("spField", &LrSummaryMoreGames::spField)};
    if (!members.bind(*this, name, node)) LrSummaryPage::setProperty(name, node);
}

int32_t LrSummaryMoreGames::hasHit(const CGPoint& point) { return LrTapArea::contains(spField, point) ? kHitMoreGames : kHitNone; }

void LrSummaryMoreGames::initLayer() {
    LrSummaryPage::initLayer();
    // Taps reach it only through the summary.
    setTouchEnabled(false);
}
