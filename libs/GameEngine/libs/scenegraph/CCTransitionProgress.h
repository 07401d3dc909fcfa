#pragma once
// Transitions that show a snapshot of one scene through a progress timer whose
// percentage runs from 100 to 0 (the snapshot is wiped away, uncovering the
// incoming scene) or from 0 to 100 (the snapshot of the incoming scene is
// wiped in over the outgoing one). The kinds differ only in how the timer is
// set up.

#include <cstdint>

#include "CCTransition.h"
#include "Geometry.h"

class CCProgressTimer;
class CCRenderTexture;

// The tag of the progress node the transitions add to themselves, at z 2.
inline constexpr int64_t kSceneProgress = 0xC001;

class CCTransitionProgress : public CCTransitionScene {
public:
    VM_TRANSITION_FACTORY(CCTransitionProgress)

    // Snapshots the scene to modify and runs its progress node from the
    // starting to the final percentage, then finishes.
    void onEnter() override;
    void onExit() override;
    // The outgoing scene is drawn over the incoming one.
    void sceneOrder() override;
    // The outgoing scene is snapshotted and wiped from 100 to 0.
    virtual void setupTransition();
    // The node that shows the snapshot; the base is abstract and asserts.
    virtual Ref<CCProgressTimer> progressTimerNodeWithRenderTexture(CCRenderTexture* texture);

    float from() const { return _from; }
    float to() const { return _to; }
    CCScene* sceneToBeModified() const { return _sceneToBeModified; }

protected:
    // A progress timer over the texture's sprite (flipped upright), centred
    // in the window, with the given set-up and starting percentage.
    Ref<CCProgressTimer> makeTimer(CCRenderTexture* texture, int32_t type, bool reverse, const CGPoint& midpoint,
                                   const CGPoint& barChangeRate, float percentage) const;

    float _to = 0;
    float _from = 0;
    CCScene* _sceneToBeModified = nullptr;  // one of the two scenes, held by them
};

// The outgoing snapshot is swept away around the centre, counter-clockwise
// from 12 o'clock.
class CCTransitionProgressRadialCCW : public CCTransitionProgress {
public:
    VM_TRANSITION_FACTORY(CCTransitionProgressRadialCCW)
    Ref<CCProgressTimer> progressTimerNodeWithRenderTexture(CCRenderTexture* texture) override;
};

// Clockwise.
class CCTransitionProgressRadialCW : public CCTransitionProgress {
public:
    VM_TRANSITION_FACTORY(CCTransitionProgressRadialCW)
    Ref<CCProgressTimer> progressTimerNodeWithRenderTexture(CCRenderTexture* texture) override;
};

// The outgoing snapshot shrinks towards the right edge.
class CCTransitionProgressHorizontal : public CCTransitionProgress {
public:
    VM_TRANSITION_FACTORY(CCTransitionProgressHorizontal)
    Ref<CCProgressTimer> progressTimerNodeWithRenderTexture(CCRenderTexture* texture) override;
};

// The outgoing snapshot shrinks towards the bottom edge.
class CCTransitionProgressVertical : public CCTransitionProgress {
public:
    VM_TRANSITION_FACTORY(CCTransitionProgressVertical)
    Ref<CCProgressTimer> progressTimerNodeWithRenderTexture(CCRenderTexture* texture) override;
};

// A snapshot of the incoming scene grows from the centre over the live
// outgoing scene.
class CCTransitionProgressInOut : public CCTransitionProgress {
public:
    VM_TRANSITION_FACTORY(CCTransitionProgressInOut)
    void sceneOrder() override;
    // The incoming scene is snapshotted and wiped in from 0 to 100.
    void setupTransition() override;
    Ref<CCProgressTimer> progressTimerNodeWithRenderTexture(CCRenderTexture* texture) override;
};

// The outgoing snapshot shrinks towards the centre.
class CCTransitionProgressOutIn : public CCTransitionProgress {
public:
    VM_TRANSITION_FACTORY(CCTransitionProgressOutIn)
    Ref<CCProgressTimer> progressTimerNodeWithRenderTexture(CCRenderTexture* texture) override;
};
