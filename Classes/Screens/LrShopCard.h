#pragma once
// What the garage's cards share: the card's bike (none for the social-page
// card), the blanking before a fade-in, the refresh and the tap answer.

#include <cstdint>

#include "BikeInfo.h"
#include "CCSprite.h"
#include "GameEngineMenuLayer.h"
#include "LrTapArea.h"

class LrShopCard : public GameEngineMenuLayer {
public:
    // Tap answers.
    static constexpr int32_t kHitNone = 0;
    static constexpr int32_t kHitLike = 4;
    static constexpr int32_t kHitSelect = 6;

    virtual void update() {}
    // The answer to a tap at a world point.
    virtual int32_t hasHit(const CGPoint& point) { (void)point; return kHitNone; }

    BikeInfo* bikeInfo() const { return _bikeInfo.get(); }
    void setBikeInfo(BikeInfo* bike) { _bikeInfo = bike; }
    bool shouldAnimate() const { return _shouldAnimate; }
    void setShouldAnimate(bool animate) { _shouldAnimate = animate; }

    // Every node's opacity.
    void setNodesOpacity(uint8_t opacity);
    // Runs a delay and then a fade to the opacity on the node.
    static void fadeTo(CCNode* node, double delay, double duration, uint8_t opacity);

protected:
    Ref<BikeInfo> _bikeInfo;
    bool _shouldAnimate = true;
};
