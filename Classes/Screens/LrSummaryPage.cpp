#include "LrSummaryPage.h"

#include "GameEngineScene.h"
#include "LrSummary.h"

void LrSummaryPage::initLayer() {
    setInitialZOrder(0);
    if (sceneDelegate()) {
        if (auto* summary = dynamic_cast<LrSummary*>(sceneDelegate()->getLayerWithName("LrSummary")))
            _lrSummary = summary;
    }
    GameEngineMenuLayer::initLayer();
}

bool LrSummaryPage::spriteHit(CCSprite* sprite, const CGPoint& point) {
    if (!sprite) return false;
    const CGPoint local = sprite->convertToNodeSpace(point);
    const CGRect box = sprite->boundingBox();
    return local.x >= 0 && local.y >= 0 && local.x < box.size.width && local.y < box.size.height;
}
