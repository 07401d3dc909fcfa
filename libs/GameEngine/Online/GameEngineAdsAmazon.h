#pragma once
// The banner provider without a banner: every operation does nothing and it
// never reports a banner.

#include <cstdint>

#include "GameEngineAdsBase.h"

class GameEngineAdsAmazon : public GameEngineAdsBase {
public:
    static GameEngineAdsAmazon* Instance();

    void setAdPosition(int32_t position) override { _adPosition = position; }
    static CGSize sizeForAdSize(int32_t) { return CGSize{0, 0}; }
    void amazonAdsShow(bool) {}
    void amazonAdsReload() {}

    int32_t adPosition() const { return _adPosition; }

private:
    int32_t _adPosition = kPositionTop;
};
