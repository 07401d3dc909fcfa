#pragma once
// Scene transitions. A transition is a scene that stands in for the running
// scene while it animates the change from the outgoing scene (the director's
// running scene when the transition was made) to the incoming one. It sends
// both scenes their enter and exit messages itself, keeps touch dispatch off
// while it runs and, when its animation ends, resets both scenes and hands
// the incoming scene to the director.

#include <cstdint>

#include "CCScene.h"
#include "ccTypes.h"

class CCActionInterval;
class CCFiniteTimeAction;
class CCTiledGrid3DAction;

// The tag of the colour layer that fades and cross-fades add to themselves.
inline constexpr int64_t kSceneFade = 0xFADEFADE;

class CCTransitionScene : public CCScene {
public:
    static Ref<CCTransitionScene> transitionWithDuration(double duration, CCScene* scene);
    // Holds the scene and the director's running scene; the two must differ.
    virtual bool initWithDuration(double duration, CCScene* scene);

    // Chooses which scene is drawn on top; the base draws the incoming one on top.
    virtual void sceneOrder();
    // Draws both scenes, the lower one first.
    void draw() override;
    void onEnter() override;
    void onExit() override;
    void cleanup() override;

    // Resets both scenes (incoming shown, outgoing hidden, both at the origin,
    // unscaled, unrotated, camera restored) and hands the incoming scene to
    // the director on a following scheduler tick.
    virtual void finish();
    // Shows the incoming scene and hides the outgoing one.
    void hideOutShowIn();

    double duration() const { return _duration; }
    CCScene* inScene() const { return _inScene; }
    CCScene* outScene() const { return _outScene; }
    bool inSceneOnTop() const { return _inSceneOnTop; }

protected:
    // A new transition of class T built by its two-argument initialiser.
    template <class T>
    static Ref<T> makeTransition(double duration, CCScene* scene) {
        Ref<T> transition(new T());
        if (!transition->initWithDuration(duration, scene)) return nullptr;
        return transition;
    }

    // The scheduled hand-over to the director.
    void setNewScene(double dt);

    Ref<CCScene> _inScene;
    Ref<CCScene> _outScene;
    double _duration = 0;
    bool _inSceneOnTop = true;
    bool _sendCleanupToScene = false;
};

// The two-argument factory of a transition class.
#define VM_TRANSITION_FACTORY(Class)                                                  \
    static Ref<Class> transitionWithDuration(double duration, CCScene* scene) {       \
        return CCTransitionScene::makeTransition<Class>(duration, scene);             \
    }

// A transition with an orientation, which the flips read as the direction of
// their turn.
class CCTransitionSceneOriented : public CCTransitionScene {
public:
    static Ref<CCTransitionSceneOriented> transitionWithDuration(double duration, CCScene* scene,
                                                                 int32_t orientation);
    using CCTransitionScene::initWithDuration;
    // The orientation is stored after the base initialiser, so it is not yet
    // set while sceneOrder runs.
    virtual bool initWithDuration(double duration, CCScene* scene, int32_t orientation);

    int32_t orientation() const { return _orientation; }

protected:
    template <class T>
    static Ref<T> makeOriented(double duration, CCScene* scene, int32_t orientation) {
        Ref<T> transition(new T());
        if (!transition->initWithDuration(duration, scene, orientation)) return nullptr;
        return transition;
    }

    int32_t _orientation = 0;
};

#define VM_ORIENTED_TRANSITION_FACTORY(Class)                                                          \
    static Ref<Class> transitionWithDuration(double duration, CCScene* scene, int32_t orientation) { \
        return CCTransitionSceneOriented::makeOriented<Class>(duration, scene, orientation);        \
    }

// Transitions whose actions run under an easing.
class CCTransitionEaseScene {
public:
    virtual ~CCTransitionEaseScene() = default;
    // The action wrapped in the transition's easing.
    virtual Ref<CCActionInterval> easeActionWithAction(CCActionInterval* action) = 0;
};

// Fades the outgoing scene into a solid colour over the first half, then the
// colour out to the incoming scene over the second half.
class CCTransitionFade : public CCTransitionScene {
public:
    // Through black.
    VM_TRANSITION_FACTORY(CCTransitionFade)
    static Ref<CCTransitionFade> transitionWithDuration(double duration, CCScene* scene, const ccColor3B& color);
    bool initWithDuration(double duration, CCScene* scene) override;
    virtual bool initWithDuration(double duration, CCScene* scene, const ccColor3B& color);

    void onEnter() override;
    void onExit() override;

    // Red, green and blue as given; alpha stays 0.
    ccColor4B color() const { return _color; }

protected:
    ccColor4B _color{0, 0, 0, 0};
};

// The outgoing scene shrinks and spins away, then the incoming scene grows
// and spins in.
class CCTransitionRotoZoom : public CCTransitionScene {
public:
    VM_TRANSITION_FACTORY(CCTransitionRotoZoom)
    void onEnter() override;
};

// The outgoing scene shrinks and jumps out to the left; the incoming one jumps
// in from the right and grows.
class CCTransitionJumpZoom : public CCTransitionScene {
public:
    VM_TRANSITION_FACTORY(CCTransitionJumpZoom)
    void onEnter() override;
};

// The incoming scene moves in from the left over the outgoing one.
class CCTransitionMoveInL : public CCTransitionScene, public CCTransitionEaseScene {
public:
    VM_TRANSITION_FACTORY(CCTransitionMoveInL)
    void onEnter() override;
    // The move of the incoming scene to the origin.
    virtual Ref<CCActionInterval> action();
    Ref<CCActionInterval> easeActionWithAction(CCActionInterval* action) override;
    // Places the incoming scene off screen.
    virtual void initScenes();
};

class CCTransitionMoveInR : public CCTransitionMoveInL {
public:
    VM_TRANSITION_FACTORY(CCTransitionMoveInR)
    void initScenes() override;
};

class CCTransitionMoveInT : public CCTransitionMoveInL {
public:
    VM_TRANSITION_FACTORY(CCTransitionMoveInT)
    void initScenes() override;
};

class CCTransitionMoveInB : public CCTransitionMoveInL {
public:
    VM_TRANSITION_FACTORY(CCTransitionMoveInB)
    void initScenes() override;
};

// The incoming scene slides in from the left and pushes the outgoing one out.
// The scenes move by the window size less half a point, so they overlap by
// half a point while they move.
class CCTransitionSlideInL : public CCTransitionScene, public CCTransitionEaseScene {
public:
    VM_TRANSITION_FACTORY(CCTransitionSlideInL)
    void onEnter() override;
    void sceneOrder() override;
    // Places the incoming scene off screen.
    virtual void initScenes();
    // The move both scenes make.
    virtual Ref<CCActionInterval> action();
    Ref<CCActionInterval> easeActionWithAction(CCActionInterval* action) override;
};

class CCTransitionSlideInR : public CCTransitionSlideInL {
public:
    VM_TRANSITION_FACTORY(CCTransitionSlideInR)
    void sceneOrder() override;
    void initScenes() override;
    Ref<CCActionInterval> action() override;
};

class CCTransitionSlideInT : public CCTransitionSlideInL {
public:
    VM_TRANSITION_FACTORY(CCTransitionSlideInT)
    void sceneOrder() override;
    void initScenes() override;
    Ref<CCActionInterval> action() override;
};

class CCTransitionSlideInB : public CCTransitionSlideInL {
public:
    VM_TRANSITION_FACTORY(CCTransitionSlideInB)
    void sceneOrder() override;
    void initScenes() override;
    Ref<CCActionInterval> action() override;
};

// The outgoing scene shrinks towards its left third while the incoming scene
// grows from its right third.
class CCTransitionShrinkGrow : public CCTransitionScene, public CCTransitionEaseScene {
public:
    VM_TRANSITION_FACTORY(CCTransitionShrinkGrow)
    void onEnter() override;
    Ref<CCActionInterval> easeActionWithAction(CCActionInterval* action) override;
};

// Shows snapshots of both scenes and fades the outgoing snapshot out over the
// incoming one. Neither live scene is drawn while it runs.
class CCTransitionCrossFade : public CCTransitionScene {
public:
    VM_TRANSITION_FACTORY(CCTransitionCrossFade)
    void draw() override;
    void onEnter() override;
    void onExit() override;
};

// The flips turn the outgoing scene's camera away over the first half and the
// incoming scene's camera in over the second half, with the camera orbit
// action.

class CCTransitionFlipX : public CCTransitionSceneOriented {
public:
    VM_ORIENTED_TRANSITION_FACTORY(CCTransitionFlipX)
    void onEnter() override;
};

class CCTransitionFlipY : public CCTransitionSceneOriented {
public:
    VM_ORIENTED_TRANSITION_FACTORY(CCTransitionFlipY)
    void onEnter() override;
};

class CCTransitionFlipAngular : public CCTransitionSceneOriented {
public:
    VM_ORIENTED_TRANSITION_FACTORY(CCTransitionFlipAngular)
    void onEnter() override;
};

// As the flips, with the turning scene at half size.
class CCTransitionZoomFlipX : public CCTransitionSceneOriented {
public:
    VM_ORIENTED_TRANSITION_FACTORY(CCTransitionZoomFlipX)
    void onEnter() override;
};

class CCTransitionZoomFlipY : public CCTransitionSceneOriented {
public:
    VM_ORIENTED_TRANSITION_FACTORY(CCTransitionZoomFlipY)
    void onEnter() override;
};

class CCTransitionZoomFlipAngular : public CCTransitionSceneOriented {
public:
    VM_ORIENTED_TRANSITION_FACTORY(CCTransitionZoomFlipAngular)
    void onEnter() override;
};

// The tile transitions cut the window into c x 12 tiles, c being the whole
// part of 12 times the window's aspect ratio, and stop the grid they
// installed once they have handed over.

// Switches the outgoing scene's tiles off in a fixed random order, uncovering
// the incoming scene beneath.
class CCTransitionTurnOffTiles : public CCTransitionScene, public CCTransitionEaseScene {
public:
    VM_TRANSITION_FACTORY(CCTransitionTurnOffTiles)
    void sceneOrder() override;
    void onEnter() override;
    // No easing: the action itself.
    Ref<CCActionInterval> easeActionWithAction(CCActionInterval* action) override;
};

// The transition's picture splits into three columns that slide out over the
// first half; at the midpoint the incoming scene replaces the outgoing one
// and the columns slide back in.
class CCTransitionSplitCols : public CCTransitionScene, public CCTransitionEaseScene {
public:
    VM_TRANSITION_FACTORY(CCTransitionSplitCols)
    void onEnter() override;
    // The split over half the duration.
    virtual Ref<CCActionInterval> action();
    Ref<CCActionInterval> easeActionWithAction(CCActionInterval* action) override;
};

// As the column split, with three rows.
class CCTransitionSplitRows : public CCTransitionSplitCols {
public:
    VM_TRANSITION_FACTORY(CCTransitionSplitRows)
    Ref<CCActionInterval> action() override;
};

// The outgoing scene's tiles shrink away towards the top right, uncovering
// the incoming scene beneath.
class CCTransitionFadeTR : public CCTransitionScene, public CCTransitionEaseScene {
public:
    VM_TRANSITION_FACTORY(CCTransitionFadeTR)
    void sceneOrder() override;
    void onEnter() override;
    // The tile action over the whole duration on a grid of the given columns
    // and rows.
    virtual Ref<CCTiledGrid3DAction> actionWithSize(const CGSize& size);
    // No easing: the action itself.
    Ref<CCActionInterval> easeActionWithAction(CCActionInterval* action) override;
};

// Towards the bottom left.
class CCTransitionFadeBL : public CCTransitionFadeTR {
public:
    VM_TRANSITION_FACTORY(CCTransitionFadeBL)
    Ref<CCTiledGrid3DAction> actionWithSize(const CGSize& size) override;
};

// Row by row upwards.
class CCTransitionFadeUp : public CCTransitionFadeTR {
public:
    VM_TRANSITION_FACTORY(CCTransitionFadeUp)
    Ref<CCTiledGrid3DAction> actionWithSize(const CGSize& size) override;
};

// Row by row downwards.
class CCTransitionFadeDown : public CCTransitionFadeTR {
public:
    VM_TRANSITION_FACTORY(CCTransitionFadeDown)
    Ref<CCTiledGrid3DAction> actionWithSize(const CGSize& size) override;
};
