#pragma once
// The garage teaser after the last pack of pack selection; its preview is
// the tap area.

#include "LrPackSelectNode.h"

class LrPackSelectShop : public LrPackSelectNode {
public:
    void initLayer() override;
    void show() override;
    void setProperty(const std::string& name, CCNode* node) override;
    // 3 when the point lies on the preview, else 0.
    int hasHit(const CGPoint& point) override;
};
