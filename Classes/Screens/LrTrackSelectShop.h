#pragma once
// The garage teaser on the last page of track selection; its preview is the
// tap area.

#include "LrTrackSelectNode.h"

class LrTrackSelectShop : public LrTrackSelectNode {
public:
    void initLayer() override;
    void show() override;
    void update() override {}
    void setProperty(const std::string& name, CCNode* node) override;
    // 3 when the point lies on the preview, else 0.
    int hasHit(const CGPoint& point) override;
};
