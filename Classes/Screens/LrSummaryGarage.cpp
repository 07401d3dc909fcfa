/*
 * Garage teaser page: binds its tap field from the layout and reports a garage hit for points
 * inside it.
 */
#include "LrSummaryGarage.h"

void LrSummaryGarage::setProperty(const std::string& name, CCNode* node) {
    static const GameEngineMenuMembers members{menuMember("spField", &LrSummaryGarage::spField)};
    if (!members.bind(*this, name, node)) LrSummaryPage::setProperty(name, node);
}

int32_t LrSummaryGarage::hasHit(const CGPoint& point) { return LrTapArea::contains(spField, point) ? kHitGarage : kHitNone; }
