/*
 * Implements grid actions, the amplitude hook and its wrappers, and the instant stop and reuse
 * actions. When a grid action starts, it either continues on the node's current grid, if a reuse
 * count allows it and the grid matches in size, activity and kind, or it deactivates that grid and
 * installs the one its grid() override builds. Subclasses pair grid() with isGridOfMyKind, and
 * their vertex and tile accessors look up the node's grid again on every call. An amplitude
 * wrapper, on each update, computes a strength from t, pushes it into the wrapped effect through
 * the hook, then updates that effect with the same t, so the effect must be started before the
 * wrapper updates it.
 */
#include "CCActionGrid.h"

#include <cmath>

#include "Assert.h"
#include "CCNode.h"

// --- CCGridAction ------------------------------------------------------------------

Ref<CCGridAction> CCGridAction::actionWithDuration(double duration, const CGSize& gridSize) {
    auto a = makeRef<CCGridAction>();
    a->initWithDuration(duration, gridSize);
    return a;
}

bool CCGridAction::initWithDuration(double duration, const CGSize& gridSize) {
    // The base initializer sets the duration; the grid size is stored as given, without any check.
    CCActionInterval::initWithDuration(duration);
    _gridSize = gridSize;
    return true;
}

// Builds a plain CCGridAction; each subclass overrides copy so that its copies keep their own
// class.
Ref<CCAction> CCGridAction::copy() const { return actionWithDuration(_duration, _gridSize); }

// Null when there is no target yet or when the target is not a node.
CCNode* CCGridAction::targetNode() const { return dynamic_cast<CCNode*>(_target); }

void CCGridAction::startWithTarget(Object* target) {
    // Checked before the base start, so the node lookup below relies on it.
    VM_ASSERT(dynamic_cast<CCNode*>(target), "%s: target must be a node", className().c_str());
    CCActionInterval::startWithTarget(target);
    CCNode* node = targetNode();

    // Built before the reuse decision, so it is thrown away when the node's grid is reused; on a
    // bare CCGridAction, grid() throws here, so only subclasses that override it can start.
    Ref<CCGridBase> newGrid = grid();
    CCGridBase* targetGrid = node->grid();
    // Reuse is taken only while the node's grid has a positive reuse count; for example, after
    // CCReuseGrid(1) on an active 10x10 grid, a 10x10 action of the same kind continues on that
    // grid.
    if (targetGrid && targetGrid->reuseGrid() > 0) {
        const CGSize size = targetGrid->gridSize();
        // All four must hold: the grid is active, its width and height exactly equal this action's
        // grid size (floats compared with ==), and it is of this action's kind; an 8x8 action in
        // the example above throws.
        if (targetGrid->active() && size.width == _gridSize.width && size.height == _gridSize.height &&
            isGridOfMyKind(targetGrid)) {
            targetGrid->reuse();
        } else {
            throw CCException("GridBase", "Cannot reuse grid");
        }
    } else {
        // Turns the old grid off before the node takes the new one, so the two are never active
        // together.
        if (targetGrid && targetGrid->active()) targetGrid->setActive(false);
        node->setGrid(newGrid);
        if (newGrid) newGrid->setActive(true);
    }
}

Ref<CCFiniteTimeAction> CCGridAction::reverse() const {
    // Reverses a copy, so the original action and its state stay untouched; CCReverseTime plays
    // that copy backward.
    Ref<CCFiniteTimeAction> forward = ccCopyAction<CCFiniteTimeAction>(this);
    return CCReverseTime::actionWithAction(forward);
}

Ref<CCGridBase> CCGridAction::grid() const { throw CCException("GridBase", "Abstract class needs implementation"); }

// The base accepts no grid, so on a bare CCGridAction the reuse branch could only throw.
bool CCGridAction::isGridOfMyKind(CCGridBase*) const { return false; }

// --- CCGrid3DAction ----------------------------------------------------------------

Ref<CCGrid3DAction> CCGrid3DAction::actionWithDuration(double duration, const CGSize& gridSize) {
    auto a = makeRef<CCGrid3DAction>();
    a->initWithDuration(duration, gridSize);
    return a;
}

Ref<CCAction> CCGrid3DAction::copy() const { return actionWithDuration(_duration, _gridSize); }

Ref<CCGridBase> CCGrid3DAction::grid() const { return CCGrid3D::gridWithSize(_gridSize); }

// dynamic_cast also accepts subclasses of CCGrid3D as this action's kind.
bool CCGrid3DAction::isGridOfMyKind(CCGridBase* grid) const { return dynamic_cast<CCGrid3D*>(grid) != nullptr; }

// Looked up on every call instead of cached, so it follows the node's current grid; null when
// there is no node or the grid is of another kind.
CCGrid3D* CCGrid3DAction::targetGrid() const {
    CCNode* node = targetNode();
    return node ? dynamic_cast<CCGrid3D*>(node->grid()) : nullptr;
}

ccVertex3F CCGrid3DAction::vertex(const CGPoint& pos) const {
    CCGrid3D* g = targetGrid();
    // Value-initialized, so all three coordinates are 0.
    return g ? g->vertex(pos) : ccVertex3F{};
}

ccVertex3F CCGrid3DAction::originalVertex(const CGPoint& pos) const {
    CCGrid3D* g = targetGrid();
    return g ? g->originalVertex(pos) : ccVertex3F{};
}

void CCGrid3DAction::setVertex(const CGPoint& pos, const ccVertex3F& vertex) {
    // Does nothing when the target has no 3D grid.
    if (CCGrid3D* g = targetGrid()) g->setVertex(pos, vertex);
}

// --- CCTiledGrid3DAction -----------------------------------------------------------

Ref<CCTiledGrid3DAction> CCTiledGrid3DAction::actionWithDuration(double duration, const CGSize& gridSize) {
    auto a = makeRef<CCTiledGrid3DAction>();
    a->initWithDuration(duration, gridSize);
    return a;
}

Ref<CCAction> CCTiledGrid3DAction::copy() const { return actionWithDuration(_duration, _gridSize); }

Ref<CCGridBase> CCTiledGrid3DAction::grid() const { return CCTiledGrid3D::gridWithSize(_gridSize); }

// Pairs with grid() above: a grid that is a CCTiledGrid3D, or a subclass of it, can be reused.
bool CCTiledGrid3DAction::isGridOfMyKind(CCGridBase* grid) const {
    return dynamic_cast<CCTiledGrid3D*>(grid) != nullptr;
}

CCTiledGrid3D* CCTiledGrid3DAction::targetGrid() const {
    CCNode* node = targetNode();
    return node ? dynamic_cast<CCTiledGrid3D*>(node->grid()) : nullptr;
}

ccQuad3 CCTiledGrid3DAction::tile(const CGPoint& pos) const {
    CCTiledGrid3D* g = targetGrid();
    return g ? g->tile(pos) : ccQuad3{};
}

ccQuad3 CCTiledGrid3DAction::originalTile(const CGPoint& pos) const {
    CCTiledGrid3D* g = targetGrid();
    return g ? g->originalTile(pos) : ccQuad3{};
}

void CCTiledGrid3DAction::setTile(const CGPoint& pos, const ccQuad3& coords) {
    // Does nothing when the target has no tiled grid.
    if (CCTiledGrid3D* g = targetGrid()) g->setTile(pos, coords);
}

// --- amplitude hook ----------------------------------------------------------------

namespace CCActionIntervalAmplitude {
void setAmplitudeRate(CCActionInterval* action, double amplitudeRate) {
    // A cross-cast: any interval action that also implements CCAmplitudeProtocol is accepted; any
    // other action throws at the first update of its wrapper.
    auto* effect = dynamic_cast<CCAmplitudeProtocol*>(action);
    if (!effect) throw CCException("IntervalAction (Amplitude)", "Abstract class needs implementation");
    effect->setAmplitudeRate(amplitudeRate);
}

double getAmplitudeRate(const CCActionInterval*) {
    // Throws whatever action is passed, even one that implements the protocol.
    throw CCException("IntervalAction (Amplitude)", "Abstract class needs implementation");
}
}  // namespace CCActionIntervalAmplitude

// --- amplitude wrappers ------------------------------------------------------------

namespace {
template <class Wrapper>
Ref<Wrapper> makeWrapper(CCActionInterval* action, double duration) {
    auto a = makeRef<Wrapper>();
    a->initWithAction(action, duration);
    return a;
}

template <class Wrapper>
Ref<CCAction> copyWrapper(const CCActionInterval* other, float rate, double duration) {
    // The rate is reapplied after construction because initWithAction resets it to 1.
    Ref<Wrapper> a = makeWrapper<Wrapper>(ccCopyAction<CCActionInterval>(other), duration);
    a->setRate(rate);
    return a;
}

template <class Wrapper>
Ref<CCFiniteTimeAction> reverseWrapper(const CCActionInterval* other, double duration) {
    // The wrapped action is reversed, but the rate is not passed on, so the reversed wrapper
    // starts with a rate of 1.
    return makeWrapper<Wrapper>(ccReverseInterval(other), duration);
}
}  // namespace

Ref<CCAccelDeccelAmplitude> CCAccelDeccelAmplitude::actionWithAction(CCActionInterval* action, double duration) {
    return makeWrapper<CCAccelDeccelAmplitude>(action, duration);
}

bool CCAmplitudeWrapper::initWithAction(CCActionInterval* action, double duration) {
    // Every init resets the rate to 1, so a rate set earlier is lost on re-init.
    VM_ASSERT(action, "Amplitude wrapper needs an action");
    CCActionInterval::initWithDuration(duration);
    _rate = 1.0f;
    _other = action;
    return true;
}

Ref<CCAction> CCAccelDeccelAmplitude::copy() const {
    return copyWrapper<CCAccelDeccelAmplitude>(_other, _rate, _duration);
}

void CCAmplitudeWrapper::startWithTarget(Object* target) {
    CCActionInterval::startWithTarget(target);
    // The inner action starts on the same target right after the wrapper, so its grid is installed
    // before the first update.
    _other->startWithTarget(target);
}

void CCAmplitudeWrapper::update(double t) {
    // The strength is set before the inner update, so the effect draws this step with it; t is
    // narrowed to float for the curve.
    CCActionIntervalAmplitude::setAmplitudeRate(_other, double(amplitudeFor(float(t))));
    _other->update(t);
}

float CCAccelDeccelAmplitude::amplitudeFor(float t) const {
    // A triangle wave: with rate 1, t=0.25 gives f=0.5, t=0.5 gives 1, and t=0.75 gives 1.5, which
    // folds back to 0.5; the result is then raised to the power rate.
    float f = t * 2;
    if (f > 1) f = 1 - (f - 1);
    return std::pow(f, _rate);
}

Ref<CCFiniteTimeAction> CCAccelDeccelAmplitude::reverse() const {
    return reverseWrapper<CCAccelDeccelAmplitude>(_other, _duration);
}

Ref<CCAccelAmplitude> CCAccelAmplitude::actionWithAction(CCActionInterval* action, double duration) {
    return makeWrapper<CCAccelAmplitude>(action, duration);
}

Ref<CCAction> CCAccelAmplitude::copy() const { return copyWrapper<CCAccelAmplitude>(_other, _rate, _duration); }

Ref<CCFiniteTimeAction> CCAccelAmplitude::reverse() const { return reverseWrapper<CCAccelAmplitude>(_other, _duration); }

// With rate 2, t=0.5 gives 0.25; with rate 1 the strength grows linearly from 0 to 1.
float CCAccelAmplitude::amplitudeFor(float t) const { return std::pow(t, _rate); }

Ref<CCDeccelAmplitude> CCDeccelAmplitude::actionWithAction(CCActionInterval* action, double duration) {
    return makeWrapper<CCDeccelAmplitude>(action, duration);
}

Ref<CCAction> CCDeccelAmplitude::copy() const { return copyWrapper<CCDeccelAmplitude>(_other, _rate, _duration); }

Ref<CCFiniteTimeAction> CCDeccelAmplitude::reverse() const {
    return reverseWrapper<CCDeccelAmplitude>(_other, _duration);
}

// With rate 2, t=0.5 gives 0.25; for any positive rate, t=0 gives 1 and t=1 gives 0.
float CCDeccelAmplitude::amplitudeFor(float t) const { return std::pow(1 - t, _rate); }

// --- CCStopGrid, CCReuseGrid -------------------------------------------------------

Ref<CCStopGrid> CCStopGrid::action() {
    auto a = makeRef<CCStopGrid>();
    a->init();
    return a;
}

// Does nothing when the target is not a node or has no active grid; the grid is only deactivated,
// not detached.
void CCStopGrid::startWithTarget(Object* target) {
    CCActionInstant::startWithTarget(target);
    auto* node = dynamic_cast<CCNode*>(target);
    CCGridBase* grid = node ? node->grid() : nullptr;
    if (grid && grid->active()) grid->setActive(false);
}

Ref<CCReuseGrid> CCReuseGrid::actionWithTimes(int times) {
    auto a = makeRef<CCReuseGrid>();
    a->initWithTimes(times);
    return a;
}

bool CCReuseGrid::initWithTimes(int times) {
    CCActionInstant::init();
    // Stored as given; a negative value lowers the node's reuse count when this action starts.
    _times = times;
    return true;
}

void CCReuseGrid::startWithTarget(Object* target) {
    CCActionInstant::startWithTarget(target);
    auto* node = dynamic_cast<CCNode*>(target);
    CCGridBase* grid = node ? node->grid() : nullptr;
    // Adds to any count already present, for example a count of 1 plus times 2 gives 3; an
    // inactive grid's count is left unchanged.
    if (grid && grid->active()) grid->setReuseGrid(grid->reuseGrid() + _times);
}
