#pragma once
// Curls a node's picture away like a page turning over a cone whose apex sinks
// below the page as the turn proceeds.

#include "CCActionGrid.h"

class CCPageTurn3D : public CCGrid3DAction {
public:
    static Ref<CCPageTurn3D> actionWithDuration(double duration, const CGSize& gridSize);
    Ref<CCAction> copy() const override;
    void update(double t) override;
};
