#pragma once
// Curls the outgoing scene away like a page to uncover the incoming scene, or,
// backwards, uncurls the incoming scene over the outgoing one.

#include "CCTransition.h"
#include "Geometry.h"

class CCTransitionPageTurn : public CCTransitionScene {
public:
    static Ref<CCTransitionPageTurn> transitionWithDuration(double duration, CCScene* scene, bool backwards);
    using CCTransitionScene::initWithDuration;
    // The direction is stored before the base initialiser runs, because the
    // drawing order depends on it.
    virtual bool initWithDuration(double duration, CCScene* scene, bool backwards);

    // The turning scene is drawn on top: the incoming one backwards, else the
    // outgoing one.
    void sceneOrder() override;
    void onEnter() override;
    // The page turn over the transition's duration on a grid of the given
    // size; backwards, run from its end to its start.
    virtual Ref<CCActionInterval> actionWithSize(const CGSize& size);

    bool backwards() const { return _back; }

protected:
    bool _back = false;
};
