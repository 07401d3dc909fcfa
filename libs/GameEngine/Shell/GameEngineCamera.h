#pragma once
// The one world camera. It is not a node: it holds a world position and a
// zoom and writes them into a layer as that layer's position and scale, so
// that the layer's content is seen through it. It converts between world and
// screen coordinates and animates moves with zoom through the action system.

#include "CCAction.h"
#include "CCActionInterval.h"
#include "Geometry.h"
#include "Ref.h"
#include "Selectors.h"

class CCNode;

class GameEngineCamera : public Object, public CCPositionTarget, public CCScaleTarget {
public:
    // The shared camera, made on first use.
    static GameEngineCamera* Instance();

    GameEngineCamera();

    // Zoom 1, position (0, 0), unlocked, no running actions.
    void reset();

    // World position of the screen's bottom-left corner.
    void setPosition(const CGPoint& position);
    // The layer offset (position times zoom); the world position follows.
    void setPositionIntern(const CGPoint& positionIntern);
    const CGPoint& position() const { return _position; }
    const CGPoint& positionIntern() const { return _positionIntern; }

    // Sets the uniform zoom; the internal offset stays, the world position follows.
    void setScale(float scale);
    void setScaleX(float scale) { setScale(scale); }
    void setScaleY(float scaleY) { _scaleY = scaleY; }
    // The uniform zoom; asserts while the two axes differ.
    float scale() const;
    float scaleX() const { return _scaleX; }
    float scaleY() const { return _scaleY; }

    // The screen in world coordinates.
    CGRect rect() const;

    // Unless locked: the layer's position becomes -positionIntern, its scale
    // the zoom. The factor is accepted for callers but not used.
    void applyToLayer(CCNode* layer, float scaleFactor);

    bool isVisibleOnScreen(const CGPoint& point) const;
    bool isVisibleOnScreen(const CGPoint& point, float tolerance) const;

    CGPoint getScreenPos(const CGPoint& worldPoint) const;
    CGPoint getWorldPos(const CGPoint& screenPoint) const;
    // Both divide by the zoom whatever the flag says.
    CGPoint getWorldPos(const CGPoint& screenPoint, bool includeScale) const;
    float getScreenX(float x) const;
    float getScreenY(float y) const;
    float getScreenX(float x, bool includeScale) const;
    float getScreenY(float y, bool includeScale) const;
    float getWorldX(float x) const;
    float getWorldY(float y) const;
    float getWorldX(float x, bool includeScale) const;  // divides by the zoom whatever the flag

    // Moves; each does nothing while locked.
    void moveBy(const CGPoint& delta);
    void moveXBy(float dx);
    void moveYBy(float dy);
    void moveXTo(float x);
    void moveYTo(float y);
    // With inertia, each axis moves only the inertia's share toward the target.
    void moveTo(const CGPoint& target);

    // Both inertias, clamped to 0..1.
    void setInertia(float inertia);
    void setInertiaX(float inertiaX, float inertiaY);
    float inertiaX() const { return _inertiaX; }
    float inertiaY() const { return _inertiaY; }

    // Animated move with zoom: after the delay, the internal position moves to
    // point x scale while the zoom goes to scale over the duration; then the
    // selector (when given) is called on the target.
    void moveTo(const CGPoint& point, float scale, double duration, double delay, Object* target, SEL_CallFunc sel);
    void moveTo(const CGPoint& point, float scale, double duration, Object* target, SEL_CallFunc sel);
    void moveTo(const CGPoint& point, float scale, double duration);
    void moveTo(const CGPoint& point, double duration);

    // Runs the action on this camera through the shared action manager.
    CCAction* runAction(CCAction* action);
    void stopAllActions();

    float minPositionY() const { return _minPositionY; }
    void setMinPositionY(float y) { _minPositionY = y; }
    bool minPositionYActive() const { return _minPositionYActive; }
    void setMinPositionYActive(bool active) { _minPositionYActive = active; }
    bool locked() const { return _locked; }
    void setLocked(bool locked) { _locked = locked; }

    // Action targets: the move actions drive the world position, the scale
    // actions the zoom.
    CGPoint actionPosition() const override { return _position; }
    void setActionPosition(const CGPoint& position) override { setPosition(position); }
    float actionScaleX() const override { return _scaleX; }
    float actionScaleY() const override { return _scaleY; }
    void setActionScaleX(float scaleX) override { setScaleX(scaleX); }
    void setActionScaleY(float scaleY) override { setScaleY(scaleY); }

private:
    CGPoint _position{0, 0};
    CGPoint _positionIntern{0, 0};
    float _scale = 1;
    float _scaleX = 1;
    float _scaleY = 1;
    bool _locked = false;
    float _inertiaX = 0;
    float _inertiaY = 0;
    float _minPositionY = 0;
    bool _minPositionYActive = false;
};

// Moves a camera's internal (zoomed) position in a straight line from a start
// fixed at creation to an end.
class ActionMoveCamera : public CCActionInterval {
public:
    static Ref<ActionMoveCamera> actionWithDuration(double duration, const CGPoint& startPosition,
                                                    const CGPoint& position);
    virtual bool initWithDuration(double duration, const CGPoint& startPosition, const CGPoint& position);
    using CCActionInterval::initWithDuration;

    Ref<CCAction> copy() const override;
    void startWithTarget(Object* target) override;
    void update(double t) override;

private:
    CGPoint _endPosition{0, 0};
    CGPoint _startPosition{0, 0};
    CGPoint _delta{0, 0};
    GameEngineCamera* _camera = nullptr;
};
