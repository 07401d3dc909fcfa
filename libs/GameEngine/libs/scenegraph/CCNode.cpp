/*
 * Implements the scene-graph node: its local transform, its children, its lifecycle and its hooks
 * into the director's scheduler and action manager. Setters mark the transform dirty, and
 * nodeToParentTransform rebuilds and caches it on demand. visit walks the tree, sorting dirty
 * child lists by z and then by a global arrival counter, and draws negative-z children before the
 * node and the others after. onEnter, onExit and cleanup propagate down the children. Actions and
 * scheduled selectors added while the node is not running start paused, and the enter and exit
 * callbacks resume and pause them.
 */
#include "CCNode.h"
#include "Prefetch.h"

#include <cmath>

#include "Assert.h"
#include "CCArray.h"
#include "CCCamera.h"
#include "CCDirector.h"
#include "CCGLProgram.h"
#include "CCGrid.h"
#include "CCTouch.h"
#include "Log.h"
#include "TransformUtils.h"
#include "matrix.h"

#include "CCActionManager.h"

namespace {
// A counter shared by every node. Each addChild and reorderChild hands out the next value, which
// breaks ties between siblings of equal z.
uint64_t globalOrderOfArrival = 1;
// Degrees to radians, as a float.
constexpr float kDegreesToRadians = 0.017453292f;
}  // namespace

uint64_t CCNode::nodeArrivalCounter() { return globalOrderOfArrival; }
void CCNode::setNodeArrivalCounter(uint64_t value) { globalOrderOfArrival = value; }

// Returns null when init fails.
Ref<CCNode> CCNode::node() {
    Ref<CCNode> n(new CCNode());
    if (!n->init()) return nullptr;
    return n;
}

CCNode::CCNode() = default;

// Clears each child's parent pointer, so a child that outlives this node has no parent. It sends
// no exit or cleanup messages.
CCNode::~CCNode() {
    if (_children) {
        ccArray* arr = _children->data;
        for (size_t i = 0; i < arr->count; ++i) {
            if (auto* child = static_cast<CCNode*>(arr->items[i])) child->setParent(nullptr);
        }
    }
}

// Resets every field to its default and attaches the node to the director's action manager and
// scheduler.
bool CCNode::init() {
    _isRunning = false;
    _skewX = _skewY = 0;
    _rotationX = _rotationY = 0;
    _scaleX = _scaleY = 1;
    _position = CGPointZero;
    _contentSize = CGSizeZero;
    _anchorPointInPoints = _anchorPoint = CGPointZero;
    _ignoreAnchorPointForPosition = false;
    _isTransformDirty = _isInverseDirty = true;
    _vertexZ = 0;
    _grid = nullptr;
    _visible = true;
    _tag = -1;
    _zOrder = 0;
    _camera = nullptr;
    _children = nullptr;
    _userData = nullptr;
    _userObject = nullptr;
    _shaderProgram = nullptr;
    _orderOfArrival = 0;
    _glServerState = 0;
    CCDirector* director = CCDirector::sharedDirector();
    setActionManager(director->actionManager());
    setScheduler(director->scheduler());
    return true;
}

std::string CCNode::description() const {
    return stringWithFormat("<%s = %p | Tag = %ld>", className().c_str(), static_cast<const void*>(this),
                            static_cast<long>(_tag));
}

// --- geometry ---------------------------------------------------------------

VM_TICK_CODE void CCNode::setPosition(const CGPoint& position) {
    _position = position;
    markTransformDirty();
}

VM_TICK_CODE void CCNode::setRotation(float rotation) {
    _rotationX = _rotationY = rotation;
    markTransformDirty();
}

// Asserts that the X and Y rotations are equal; the scale getter works the same way.
float CCNode::rotation() const {
    VM_ASSERT(_rotationX == _rotationY, "CCNode#rotation. RotationX != RotationY. Don't know which one to return");
    return _rotationX;
}

void CCNode::setRotationX(float rotationX) {
    _rotationX = rotationX;
    markTransformDirty();
}

void CCNode::setRotationY(float rotationY) {
    _rotationY = rotationY;
    markTransformDirty();
}

VM_TICK_CODE void CCNode::setScale(float scale) {
    _scaleX = _scaleY = scale;
    markTransformDirty();
}

float CCNode::scale() const {
    VM_ASSERT(_scaleX == _scaleY, "CCNode#scale. ScaleX != ScaleY. Don't know which one to return");
    return _scaleX;
}

void CCNode::setScaleX(float scaleX) {
    _scaleX = scaleX;
    markTransformDirty();
}

void CCNode::setScaleY(float scaleY) {
    _scaleY = scaleY;
    markTransformDirty();
}

void CCNode::setSkewX(float skewX) {
    _skewX = skewX;
    markTransformDirty();
}

void CCNode::setSkewY(float skewY) {
    _skewY = skewY;
    markTransformDirty();
}

// The anchor is a fraction of the content size. Example: size 100 x 50 with anchor (0.5, 0.5)
// gives (50, 25) in points. An unchanged anchor leaves the transform cached.
void CCNode::setAnchorPoint(const CGPoint& point) {
    if (point == _anchorPoint) return;
    _anchorPoint = point;
    _anchorPointInPoints = CGPointMake(_contentSize.width * _anchorPoint.x, _contentSize.height * _anchorPoint.y);
    markTransformDirty();
}

// The anchor in points depends on the size, so it is recomputed here as well.
VM_TICK_CODE void CCNode::setContentSize(const CGSize& size) {
    if (size == _contentSize) return;
    _contentSize = size;
    _anchorPointInPoints = CGPointMake(_contentSize.width * _anchorPoint.x, _contentSize.height * _anchorPoint.y);
    markTransformDirty();
}

void CCNode::setIgnoreAnchorPointForPosition(bool ignore) {
    if (ignore == _ignoreAnchorPointForPosition) return;
    _ignoreAnchorPointForPosition = ignore;
    markTransformDirty();
}

// Gives the content rectangle mapped into the parent's coordinates, including rotation, scale and
// skew.
CGRect CCNode::boundingBox() {
    CGRect rect = CGRectMake(0, 0, _contentSize.width, _contentSize.height);
    return CGRectApplyAffineTransform(rect, nodeToParentTransform());
}

// --- children ---------------------------------------------------------------

void CCNode::childrenAlloc() { _children = CCArray::arrayWithCapacity(4); }

// Returns the first match in the current array order. Tag -1 is asserted against.
VM_TICK_CODE CCNode* CCNode::getChildByTag(int64_t tag) const {
    VM_ASSERT(tag != -1, "Invalid tag");
    if (!_children) return nullptr;
    ccArray* arr = _children->data;
    for (size_t i = 0; i < arr->count; ++i) {
        auto* child = static_cast<CCNode*>(arr->items[i]);
        if (child && child->tag() == tag) return child;
    }
    return nullptr;
}

// The child must have no parent. Sorting is deferred to the next sortAllChildren. If this node is
// already running, the child gets onEnter and onEnterTransitionDidFinish at once.
VM_TICK_CODE void CCNode::addChild(CCNode* child, int64_t z, int64_t tag) {
    VM_ASSERT(child != nullptr, "Argument must be non-nil");
    VM_ASSERT(child->parent() == nullptr, "child already added. It can't be added again");
    if (!_children) childrenAlloc();
    insertChild(child, z);
    child->setTag(tag);
    child->setParent(this);
    child->setOrderOfArrival(globalOrderOfArrival++);
    if (_isRunning) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

// Keeps the child's own tag; the next overload also keeps its own z order.
VM_TICK_CODE void CCNode::addChild(CCNode* child, int64_t z) {
    VM_ASSERT(child != nullptr, "Argument must be non-nil");
    addChild(child, z, child->tag());
}

VM_TICK_CODE void CCNode::addChild(CCNode* child) {
    VM_ASSERT(child != nullptr, "Argument must be non-nil");
    addChild(child, child->zOrder(), child->tag());
}

// Appends without sorting and marks the list dirty.
void CCNode::insertChild(CCNode* child, int64_t z) {
    _isReorderChildDirty = true;
    _children->addObject(child);
    child->_setZOrder(z);
}

void CCNode::reorderChild(CCNode* child, int64_t z) {
    VM_ASSERT(child != nullptr, "Child must be non-nil");
    // The children array itself is reordered by the next sortAllChildren.
    _isReorderChildDirty = true;
    // The reordered child takes a fresh arrival number, so among equal z it now sorts after its
    // siblings.
    child->setOrderOfArrival(globalOrderOfArrival++);
    child->_setZOrder(z);
}

void CCNode::setZOrder(int64_t z) {
    // The parent stores the new z itself when it reorders. Storing it here
    // first would make parents that skip an unchanged z (sprites, batch
    // nodes) see no change and never re-sort.
    if (_parent)
        _parent->reorderChild(this, z);
    else
        _setZOrder(z);
}

// Runs only when the list is marked dirty.
void CCNode::sortAllChildren() {
    if (!_isReorderChildDirty) return;
    ccArray* arr = _children ? _children->data : nullptr;
    if (arr) {
        // Stable insertion sort by z order, then order of arrival.
        Object** items = arr->items;
        // Insertion sort, stable by z and then arrival. Example: (z1, a3), (z0, a5), (z1, a2)
        // becomes (z0, a5), (z1, a2), (z1, a3).
        for (size_t i = 1; i < arr->count; ++i) {
            Object* moving = items[i];
            auto* node = static_cast<CCNode*>(moving);
            int64_t z = node->zOrder();
            uint64_t order = node->orderOfArrival();
            size_t j = i;
            while (j > 0) {
                auto* left = static_cast<CCNode*>(items[j - 1]);
                int64_t lz = left->zOrder();
                if (lz > z || (lz == z && left->orderOfArrival() > order)) {
                    items[j] = items[j - 1];
                    --j;
                } else {
                    break;
                }
            }
            items[j] = moving;
        }
    }
    _isReorderChildDirty = false;
}

// Always cleans up: stops actions and unschedules selectors on the whole subtree.
void CCNode::removeFromParent() { removeFromParentAndCleanup(true); }

void CCNode::removeFromParentAndCleanup(bool cleanup) {
    if (_parent) _parent->removeChild(this, cleanup);
}

VM_TICK_CODE void CCNode::removeChild(CCNode* child) { removeChild(child, true); }

// Null, a missing child list or a node that is not a child are all ignored quietly.
VM_TICK_CODE void CCNode::removeChild(CCNode* child, bool cleanup) {
    if (!child || !_children || !_children->containsObject(child)) return;
    detachChild(child, cleanup);
}

void CCNode::removeChildByTag(int64_t tag) { removeChildByTag(tag, true); }

// Removes only the first child carrying the tag.
void CCNode::removeChildByTag(int64_t tag, bool cleanup) {
    VM_ASSERT(tag != -1, "Invalid tag");
    if (CCNode* child = getChildByTag(tag)) removeChild(child, cleanup);
}

void CCNode::removeAllChildren() { removeAllChildrenWithCleanup(true); }

void CCNode::removeAllChildrenWithCleanup(bool cleanup) {
    if (!_children) return;
    ccArray* arr = _children->data;
    for (size_t i = 0; i < arr->count; ++i) {
        // The Ref keeps each child alive while its exit callbacks and cleanup run, before the
        // array drops it.
        Ref<CCNode> child(static_cast<CCNode*>(arr->items[i]));
        if (!child) continue;
        if (_isRunning) {
            child->onExitTransitionDidStart();
            child->onExit();
        }
        if (cleanup) child->cleanup();
        child->setParent(nullptr);
    }
    _children->removeAllObjects();
}

// Exit callbacks go first, while the child still has its parent, then cleanup, then the parent
// link is cut.
VM_TICK_CODE void CCNode::detachChild(CCNode* child, bool cleanup) {
    if (_isRunning) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanup) child->cleanup();
    child->setParent(nullptr);
    // May destroy the child; nothing touches it afterwards.
    _children->removeObject(child);
}

// --- drawing ----------------------------------------------------------------

CCCamera* CCNode::camera() {
    // The camera is created on first request.
    if (!_camera) _camera = makeRef<CCCamera>();
    return _camera;
}

void CCNode::setGrid(CCGridBase* grid) { _grid = grid; }

void CCNode::setShaderProgram(CCGLProgram* program) { _shaderProgram = program; }

// An invisible node skips its whole subtree. The matrix is pushed first so this node's transform
// does not leak to its siblings.
void CCNode::visit() {
    if (!_visible) return;
    kmGLPushCopy();
    if (_grid && _grid->active()) _grid->beforeDraw();
    transform();
    if (_children) {
        sortAllChildren();
        ccArray* arr = _children->data;
        size_t i = 0;
        // Children behind the node, then the node, then the rest; the count is
        // read again after each child.
        for (; i < arr->count; ++i) {
            auto* child = static_cast<CCNode*>(arr->items[i]);
            if (child && child->zOrder() < 0)
                child->visit();
            else
                break;
        }
        // The node draws between its negative-z children and the rest, because the sorted order
        // puts negative z first.
        draw();
        for (; i < arr->count; ++i) {
            if (auto* child = static_cast<CCNode*>(arr->items[i])) child->visit();
        }
    } else {
        draw();
    }
    // After each visit the node's arrival number is set to 0. Any later-added or reordered sibling
    // then sorts after it within the same z.
    _orderOfArrival = 0;
    if (_grid && _grid->active()) _grid->afterDraw(this);
    kmGLPopMatrix();
}

// Recurses to the root first, so the transforms are multiplied from the root down to the direct
// parent.
void CCNode::transformAncestors() {
    if (_parent) {
        _parent->transformAncestors();
        _parent->transform();
    }
}

void CCNode::transform() {
    kmMat4 transform4x4;
    ccAffineToMat4(nodeToParentTransform(), &transform4x4);
    // Element 14 of the column-major 4x4 matrix is the z translation, where vertexZ goes.
    transform4x4.mat[14] = _vertexZ;
    kmGLMultiplyCurrent(&transform4x4);

    // A grid applies the camera itself.
    if (_camera && !(_grid && _grid->active())) {
        // The camera is applied about the anchor point: translate to it, apply the camera, then
        // translate back.
        bool translate = _anchorPointInPoints.x != 0 || _anchorPointInPoints.y != 0;
        float ax = float(_anchorPointInPoints.x), ay = float(_anchorPointInPoints.y);
        if (translate) kmGLTranslateCurrent(ax, ay, 0);
        _camera->locate();
        if (translate) kmGLTranslateCurrent(-ax, -ay, 0);
    }
}

// --- lifecycle --------------------------------------------------------------

namespace {
// Sends a lifecycle message to every child, reading the count again after
// each send; each child is held while it runs.
template <class F>
void forEachChild(CCArray* children, F&& f) {
    // Each child is held by a Ref while it receives the message.
    if (!children) return;
    ccArray* arr = children->data;
    for (size_t i = 0; i < arr->count; ++i) {
        Ref<CCNode> child(static_cast<CCNode*>(arr->items[i]));
        if (child) f(child.get());
    }
}
}  // namespace

// Children enter first, then this node's selectors and actions resume, and only then is it marked
// running.
VM_TICK_CODE void CCNode::onEnter() {
    forEachChild(_children, [](CCNode* c) { c->onEnter(); });
    resumeSchedulerAndActions();
    _isRunning = true;
}

VM_TICK_CODE void CCNode::onEnterTransitionDidFinish() {
    forEachChild(_children, [](CCNode* c) { c->onEnterTransitionDidFinish(); });
}

void CCNode::onExitTransitionDidStart() {
    forEachChild(_children, [](CCNode* c) { c->onExitTransitionDidStart(); });
}

// The order is the reverse of onEnter: this node pauses and stops running before its children
// exit.
VM_TICK_CODE void CCNode::onExit() {
    pauseSchedulerAndActions();
    _isRunning = false;
    forEachChild(_children, [](CCNode* c) { c->onExit(); });
}

// Cleanup stops actions and selectors down the whole subtree. It does not send any exit callbacks.
void CCNode::cleanup() {
    stopAllActions();
    unscheduleAllSelectors();
    forEachChild(_children, [](CCNode* c) { c->cleanup(); });
}

// --- actions ----------------------------------------------------------------

CCActionManager* CCNode::actionManager() const {
    return static_cast<CCActionManager*>(_actionManager.get());
}

// Actions on the old manager are stopped before the switch, so none are left behind there.
void CCNode::setActionManager(CCActionManager* manager) {
    if (manager == actionManager()) return;
    stopAllActions();
    _actionManager = static_cast<Object*>(manager);
}

// Actions added while the node is not running start paused until onEnter resumes them.
CCAction* CCNode::runAction(CCAction* action) {
    VM_ASSERT(action != nullptr, "Argument must be non-nil");
    if (CCActionManager* manager = actionManager()) manager->addAction(action, this, !_isRunning);
    return action;
}

void CCNode::stopAllActions() {
    if (CCActionManager* manager = actionManager()) manager->removeAllActionsFromTarget(this);
}

void CCNode::stopAction(CCAction* action) {
    if (CCActionManager* manager = actionManager()) manager->removeAction(action);
}

void CCNode::stopActionByTag(int64_t tag) {
    VM_ASSERT(tag != -1, "Invalid tag");
    if (CCActionManager* manager = actionManager()) manager->removeActionByTag(tag, this);
}

CCAction* CCNode::getActionByTag(int64_t tag) {
    VM_ASSERT(tag != -1, "Invalid tag");
    if (CCActionManager* manager = actionManager()) return manager->getActionByTag(tag, this);
    return nullptr;
}

uint64_t CCNode::numberOfRunningActions() {
    if (CCActionManager* manager = actionManager()) return manager->numberOfRunningActionsInTarget(this);
    return 0;
}

// --- scheduling -------------------------------------------------------------

void CCNode::setScheduler(CCScheduler* scheduler) {
    // Selectors on the old scheduler are removed before the switch.
    if (scheduler == _scheduler.get()) return;
    unscheduleAllSelectors();
    _scheduler = scheduler;
}

void CCNode::scheduleUpdate() { scheduleUpdateWithPriority(0); }

void CCNode::scheduleUpdateWithPriority(int64_t priority) {
    // The update starts paused when the node is not running.
    if (_scheduler) _scheduler->scheduleUpdateForTarget(this, priority, !_isRunning);
}

void CCNode::unscheduleUpdate() {
    if (_scheduler) _scheduler->unscheduleUpdateForTarget(this);
}

void CCNode::schedule(SEL_SCHEDULE selector) { schedule(selector, 0, kCCRepeatEndless, 0); }

void CCNode::schedule(SEL_SCHEDULE selector, double interval) { schedule(selector, interval, kCCRepeatEndless, 0); }

void CCNode::schedule(SEL_SCHEDULE selector, double interval, uint32_t repeat, double delay) {
    VM_ASSERT(selector, "Argument must be non-nil");
    VM_ASSERT(interval >= 0, "Arguemnt must be positive");
    if (_scheduler) _scheduler->scheduleSelector(selector, this, interval, repeat, delay, !_isRunning);
}

// Passes an interval of 0 and a repeat count of 0 after the given delay.
void CCNode::scheduleOnce(SEL_SCHEDULE selector, double delay) { schedule(selector, 0, 0, delay); }

void CCNode::unschedule(SEL_SCHEDULE selector) {
    if (!selector) return;
    if (_scheduler) _scheduler->unscheduleSelector(selector, this);
}

void CCNode::unscheduleAllSelectors() {
    if (_scheduler) _scheduler->unscheduleAllForTarget(this);
}

void CCNode::resumeSchedulerAndActions() {
    // Does nothing unless _everScheduled is set.
    if (!_everScheduled) return;
    if (_scheduler) _scheduler->resumeTarget(this);
    if (CCActionManager* manager = actionManager()) manager->resumeTarget(this);
}

void CCNode::pauseSchedulerAndActions() {
    if (!_everScheduled) return;
    if (_scheduler) _scheduler->pauseTarget(this);
    if (CCActionManager* manager = actionManager()) manager->pauseTarget(this);
}

// --- transforms -------------------------------------------------------------

CGAffineTransform CCNode::nodeToParentTransform() {
    // The cached matrix is returned until a setter marks it dirty.
    if (!_isTransformDirty) return _transform;

    float x = float(_position.x);
    float y = float(_position.y);
    float ax = float(_anchorPointInPoints.x);
    float ay = float(_anchorPointInPoints.y);
    // With the anchor ignored for position, the anchor offset is added back. The node's origin
    // then sits at the position and the anchor lands past it.
    if (_ignoreAnchorPointForPosition) {
        x += ax;
        y += ay;
    }

    float cx = 1, sx = 0, cy = 1, sy = 0;
    if (_rotationX != 0 || _rotationY != 0) {
        float radiansX = _rotationX * kDegreesToRadians;
        float radiansY = _rotationY * kDegreesToRadians;
        cx = std::cos(radiansX);
        sx = std::sin(-radiansX);
        cy = std::cos(radiansY);
        sy = std::sin(-radiansY);
    }

    bool needsSkewMatrix = _skewX != 0 || _skewY != 0;
    bool hasAnchor = ax != 0 || ay != 0;

    // The anchor point lands on the position; rotation and scale turn about it.
    if (!needsSkewMatrix && hasAnchor) {
        // Example with no rotation, scale 1, anchor (50, 25) and position (100, 100): the origin
        // moves to (50, 75), so the anchor lands on the position.
        x += sx * ay * _scaleY - cy * ax * _scaleX;
        y += -sy * ax * _scaleX - cx * ay * _scaleY;
    }

    // sx and sy hold the sine of the negated angles, so positive rotation turns clockwise.
    _transform = CGAffineTransformMake(cy * _scaleX, sy * _scaleX, -sx * _scaleY, cx * _scaleY, x, y);

    if (needsSkewMatrix) {
        CGAffineTransform skew = CGAffineTransformMake(1.0f, std::tan(_skewY * kDegreesToRadians),
                                                       std::tan(_skewX * kDegreesToRadians), 1.0f, 0.0f, 0.0f);
        _transform = CGAffineTransformConcat(skew, _transform);
        // With skew, the anchor offset is applied as a translation after concatenation, instead of
        // the folded-in offset used above.
        if (hasAnchor) _transform = CGAffineTransformTranslate(_transform, -ax, -ay);
    }

    _isTransformDirty = false;
    return _transform;
}

CGAffineTransform CCNode::parentToNodeTransform() {
    // The inverse has its own dirty flag and cache, built from the current node-to-parent matrix.
    if (_isInverseDirty) {
        _inverse = CGAffineTransformInvert(nodeToParentTransform());
        _isInverseDirty = false;
    }
    return _inverse;
}

CGAffineTransform CCNode::nodeToWorldTransform() {
    CGAffineTransform t = nodeToParentTransform();
    // Walks up to the root and recomputes the product on every call; it is not cached.
    for (CCNode* p = _parent; p; p = p->parent()) t = CGAffineTransformConcat(t, p->nodeToParentTransform());
    return t;
}

CGAffineTransform CCNode::worldToNodeTransform() { return CGAffineTransformInvert(nodeToWorldTransform()); }

CGPoint CCNode::convertToNodeSpace(const CGPoint& worldPoint) {
    return CGPointApplyAffineTransform(worldPoint, worldToNodeTransform());
}

CGPoint CCNode::convertToWorldSpace(const CGPoint& nodePoint) {
    return CGPointApplyAffineTransform(nodePoint, nodeToWorldTransform());
}

// The AR variants measure from the anchor point instead of the node's origin.
CGPoint CCNode::convertToNodeSpaceAR(const CGPoint& worldPoint) {
    CGPoint p = convertToNodeSpace(worldPoint);
    return CGPointMake(p.x - _anchorPointInPoints.x, p.y - _anchorPointInPoints.y);
}

CGPoint CCNode::convertToWorldSpaceAR(const CGPoint& nodePoint) {
    return convertToWorldSpace(CGPointMake(nodePoint.x + _anchorPointInPoints.x, nodePoint.y + _anchorPointInPoints.y));
}

CGPoint CCNode::convertToWindowSpace(const CGPoint& nodePoint) {
    return CCDirector::sharedDirector()->convertToUI(convertToWorldSpace(nodePoint));
}

CGPoint CCNode::convertTouchToNodeSpace(CCTouch* touch) {
    // Touch coordinates are in view space. The director converts them to GL space first, then they
    // are mapped into this node.
    CGPoint point = CCDirector::sharedDirector()->convertToGL(touch->locationInView());
    return convertToNodeSpace(point);
}

CGPoint CCNode::convertTouchToNodeSpaceAR(CCTouch* touch) {
    CGPoint point = CCDirector::sharedDirector()->convertToGL(touch->locationInView());
    return convertToNodeSpaceAR(point);
}
