/*
 * Counts each load request and logs it; no ad is ever fetched.
 */
#include "GameEngineAdsBannerView.h"

#include "Log.h"

void GameEngineAdsBannerView::loadRequest() {
    ++_loadRequests;
    VMLog("GameEngineAdsBannerView: ad requested for '%s'; no ad service on this platform", _adUnitID.c_str());
}
