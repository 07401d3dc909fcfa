/*
 * Puts each summary page at z 0 and caches the summary layer, found by name, before the base
 * set-up runs.
 */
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

