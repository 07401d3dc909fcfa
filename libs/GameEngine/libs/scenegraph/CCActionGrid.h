#pragma once
// Grid actions: interval actions that deform the picture of their target node
// through the node's grid. Starting one installs a fresh grid on the node (or
// continues on the node's grid when a reuse-grid action allowed it). Also here:
// the amplitude hook and its three wrappers that fade an effect's strength,
// and the instant actions that stop a grid or let the next action reuse it.

#include "CCActionInstant.h"
#include "CCActionInterval.h"
#include "CCGrid.h"

class CCNode;

class CCGridAction : public CCActionInterval {
public:
    static Ref<CCGridAction> actionWithDuration(double duration, const CGSize& gridSize);
    virtual bool initWithDuration(double duration, const CGSize& gridSize);
    // Names of the previous version (forwarding; bodies in ccDeprecated.cpp).
    static Ref<CCGridAction> actionWithSize(const CGSize& gridSize, double duration);
    virtual bool initWithSize(const CGSize& gridSize, double duration);

    Ref<CCAction> copy() const override;
    // Installs a new grid on the target node, or reuses its grid (fails
    // "GridBase" / "Cannot reuse grid" when that grid does not fit).
    void startWithTarget(Object* target) override;
    // A time reversal of a copy of this action.
    Ref<CCFiniteTimeAction> reverse() const override;

    // A new grid for the action; the base fails "GridBase".
    virtual Ref<CCGridBase> grid() const;
    CGSize gridSize() const { return _gridSize; }
    void setGridSize(const CGSize& gridSize) { _gridSize = gridSize; }

protected:
    // Whether the node's grid is of the kind this action's grid() makes.
    virtual bool isGridOfMyKind(CCGridBase* grid) const;
    CCNode* targetNode() const;

    CGSize _gridSize;
};

// A grid action on a CCGrid3D.
class CCGrid3DAction : public CCGridAction {
public:
    static Ref<CCGrid3DAction> actionWithDuration(double duration, const CGSize& gridSize);
    Ref<CCAction> copy() const override;
    Ref<CCGridBase> grid() const override;

    // The target grid's vertices; a zero vertex (and no write) when the
    // target has no 3D grid.
    ccVertex3F vertex(const CGPoint& pos) const;
    ccVertex3F originalVertex(const CGPoint& pos) const;
    void setVertex(const CGPoint& pos, const ccVertex3F& vertex);

protected:
    bool isGridOfMyKind(CCGridBase* grid) const override;
    CCGrid3D* targetGrid() const;
};

// A grid action on a CCTiledGrid3D.
class CCTiledGrid3DAction : public CCGridAction {
public:
    static Ref<CCTiledGrid3DAction> actionWithDuration(double duration, const CGSize& gridSize);
    Ref<CCAction> copy() const override;
    Ref<CCGridBase> grid() const override;

    // The target grid's tiles; a quad of zeros (and no write) when the target
    // has no tiled grid.
    ccQuad3 tile(const CGPoint& pos) const;
    ccQuad3 originalTile(const CGPoint& pos) const;
    void setTile(const CGPoint& pos, const ccQuad3& coords);

protected:
    bool isGridOfMyKind(CCGridBase* grid) const override;
    CCTiledGrid3D* targetGrid() const;
};

// Implemented by the effects that have an amplitude, so the amplitude
// wrappers can drive their strength.
class CCAmplitudeProtocol {
public:
    virtual ~CCAmplitudeProtocol() = default;
    virtual void setAmplitudeRate(double amplitudeRate) = 0;
};

// The amplitude hook of interval actions: actions without an amplitude fail
// "IntervalAction (Amplitude)" / "Abstract class needs implementation", and
// reading the rate through the hook always fails so.
namespace CCActionIntervalAmplitude {
void setAmplitudeRate(CCActionInterval* action, double amplitudeRate);
[[noreturn]] double getAmplitudeRate(const CCActionInterval* action);
}  // namespace CCActionIntervalAmplitude

// What the three amplitude wrappers share: each drives the amplitude rate of
// a wrapped effect along its own curve (rate = the curve's exponent). None
// of the three is a kind of another.
class CCAmplitudeWrapper : public CCActionInterval {
public:
    virtual bool initWithAction(CCActionInterval* action, double duration);

    // Starts the wrapper, then the wrapped action on the same target.
    void startWithTarget(Object* target) override;
    // Sets the wrapped action's amplitude rate, then updates it with t.
    void update(double t) override;

    float rate() const { return _rate; }
    void setRate(float rate) { _rate = rate; }
    CCActionInterval* innerAction() const { return _other.get(); }

protected:
    virtual float amplitudeFor(float t) const = 0;

    float _rate = 1.0f;
    Ref<CCActionInterval> _other;
};

// Rises from 0 to 1 over the first half and falls back to 0 over the second.
class CCAccelDeccelAmplitude : public CCAmplitudeWrapper {
public:
    static Ref<CCAccelDeccelAmplitude> actionWithAction(CCActionInterval* action, double duration);
    Ref<CCAction> copy() const override;
    Ref<CCFiniteTimeAction> reverse() const override;

protected:
    float amplitudeFor(float t) const override;
};

// Rises from 0 to 1: t^rate.
class CCAccelAmplitude : public CCAmplitudeWrapper {
public:
    static Ref<CCAccelAmplitude> actionWithAction(CCActionInterval* action, double duration);
    Ref<CCAction> copy() const override;
    Ref<CCFiniteTimeAction> reverse() const override;

protected:
    float amplitudeFor(float t) const override;
};

// Falls from 1 to 0: (1 - t)^rate.
class CCDeccelAmplitude : public CCAmplitudeWrapper {
public:
    static Ref<CCDeccelAmplitude> actionWithAction(CCActionInterval* action, double duration);
    Ref<CCAction> copy() const override;
    Ref<CCFiniteTimeAction> reverse() const override;

protected:
    float amplitudeFor(float t) const override;
};

// Turns the target's active grid off; the grid stays attached to the node.
class CCStopGrid : public CCActionInstant {
public:
    static Ref<CCStopGrid> action();
    Ref<CCAction> copy() const override { return action(); }
    void startWithTarget(Object* target) override;
};

// Lets the next `times` grid actions continue on the target's active grid.
class CCReuseGrid : public CCActionInstant {
public:
    static Ref<CCReuseGrid> actionWithTimes(int times);
    virtual bool initWithTimes(int times);
    Ref<CCAction> copy() const override { return actionWithTimes(_times); }
    void startWithTarget(Object* target) override;

    int times() const { return _times; }

protected:
    int _times = 0;
};
