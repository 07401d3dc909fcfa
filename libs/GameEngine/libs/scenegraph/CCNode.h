#pragma once
// The base of everything drawn or grouping drawn things. A node has a 2D
// placement in its parent (position, anchor point, content size, rotation,
// scale, skew, vertex z) with a cached affine transform, children sorted by z
// order and order of arrival, the running lifecycle, and shortcuts to the
// director's scheduler and action manager.

#include <cstdint>
#include <string>

#include "CCScheduler.h"
#include "Geometry.h"
#include "Ref.h"
#include "Selectors.h"
#include "ccTypes.h"

class CCAction;
class CCActionManager;
class CCArray;
class CCCamera;
class CCGLProgram;
class CCGridBase;
class CCTouch;

class CCNode : public Object, public CCUpdatable {
public:
    static Ref<CCNode> node();
    CCNode();
    ~CCNode() override;
    virtual bool init();

    std::string description() const override;

    // --- geometry ---
    virtual void setPosition(const CGPoint& position);
    const CGPoint& position() const { return _position; }
    virtual void setRotation(float rotation);
    virtual float rotation() const;
    virtual void setRotationX(float rotationX);
    float rotationX() const { return _rotationX; }
    virtual void setRotationY(float rotationY);
    float rotationY() const { return _rotationY; }
    virtual void setScale(float scale);
    virtual float scale() const;
    virtual void setScaleX(float scaleX);
    float scaleX() const { return _scaleX; }
    virtual void setScaleY(float scaleY);
    float scaleY() const { return _scaleY; }
    virtual void setSkewX(float skewX);
    float skewX() const { return _skewX; }
    virtual void setSkewY(float skewY);
    float skewY() const { return _skewY; }
    virtual void setAnchorPoint(const CGPoint& anchorPoint);
    const CGPoint& anchorPoint() const { return _anchorPoint; }
    const CGPoint& anchorPointInPoints() const { return _anchorPointInPoints; }
    virtual void setContentSize(const CGSize& contentSize);
    const CGSize& contentSize() const { return _contentSize; }
    virtual void setIgnoreAnchorPointForPosition(bool ignore);
    bool ignoreAnchorPointForPosition() const { return _ignoreAnchorPointForPosition; }

    // Names of the previous version (forwarding; bodies in ccDeprecated.cpp).
    // "Relative" is the inverse of ignoring the anchor point.
    void setIsRelativeAnchorPoint(bool relative);
    bool isRelativeAnchorPoint() const;
    virtual void setVertexZ(float vertexZ) { _vertexZ = vertexZ; }
    float vertexZ() const { return _vertexZ; }
    virtual void setVisible(bool visible) { _visible = visible; }
    bool visible() const { return _visible; }
    // The content rectangle mapped into the parent's space.
    CGRect boundingBox();

    // --- children ---
    virtual void addChild(CCNode* child, int64_t z, int64_t tag);
    virtual void addChild(CCNode* child, int64_t z);
    virtual void addChild(CCNode* child);
    CCNode* getChildByTag(int64_t tag) const;
    virtual void removeFromParent();
    virtual void removeFromParentAndCleanup(bool cleanup);
    virtual void removeChild(CCNode* child);
    virtual void removeChild(CCNode* child, bool cleanup);
    virtual void removeChildByTag(int64_t tag);
    virtual void removeChildByTag(int64_t tag, bool cleanup);
    virtual void removeAllChildren();
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    virtual void reorderChild(CCNode* child, int64_t z);
    virtual void sortAllChildren();
    // The children array, null until the first child is added.
    CCArray* children() const { return _children; }
    CCNode* parent() const { return _parent; }
    virtual void setParent(CCNode* parent) { _parent = parent; }
    virtual void setZOrder(int64_t z);
    virtual int64_t zOrder() const { return _zOrder; }
    virtual void setOrderOfArrival(uint64_t order) { _orderOfArrival = order; }
    virtual uint64_t orderOfArrival() const { return _orderOfArrival; }
    int64_t tag() const { return _tag; }
    virtual void setTag(int64_t tag) { _tag = tag; }

    // --- drawing ---
    virtual void draw() {}
    virtual void visit();
    // Multiplies the node's transform (and camera) into the current matrix.
    virtual void transform();
    // Brings the current matrix to the parent's space without drawing.
    virtual void transformAncestors();
    CCCamera* camera();
    bool hasCamera() const { return _camera != nullptr; }
    CCGridBase* grid() const { return _grid; }
    virtual void setGrid(CCGridBase* grid);
    CCGLProgram* shaderProgram() const { return _shaderProgram; }
    virtual void setShaderProgram(CCGLProgram* program);
    int32_t glServerState() const { return _glServerState; }
    void setGlServerState(int32_t state) { _glServerState = state; }

    // --- lifecycle ---
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    virtual void cleanup();
    bool isRunning() const { return _isRunning; }

    // --- actions ---
    CCAction* runAction(CCAction* action);
    void stopAllActions();
    void stopAction(CCAction* action);
    void stopActionByTag(int64_t tag);
    CCAction* getActionByTag(int64_t tag);
    uint64_t numberOfRunningActions();
    CCActionManager* actionManager() const;
    virtual void setActionManager(CCActionManager* actionManager);

    // --- scheduling ---
    CCScheduler* scheduler() const { return _scheduler; }
    virtual void setScheduler(CCScheduler* scheduler);
    void scheduleUpdate();
    void scheduleUpdateWithPriority(int64_t priority);
    void unscheduleUpdate();
    void schedule(SEL_SCHEDULE selector);
    void schedule(SEL_SCHEDULE selector, double interval);
    void schedule(SEL_SCHEDULE selector, double interval, uint32_t repeat, double delay);
    void scheduleOnce(SEL_SCHEDULE selector, double delay);
    void unschedule(SEL_SCHEDULE selector);
    void unscheduleAllSelectors();
    void resumeSchedulerAndActions();
    void pauseSchedulerAndActions();
    // Set (for good) by a scheduler or action manager when it first keeps an
    // entry for this node. Until then neither has anything of it to pause or
    // resume, so entering and leaving the tree skips their look-ups (a
    // particle's sprite joins and leaves its batch node many times a second).
    void markScheduled() { _everScheduled = true; }
    void update(double) override {}

    // --- transforms and conversions (points) ---
    virtual CGAffineTransform nodeToParentTransform();
    virtual CGAffineTransform parentToNodeTransform();
    CGAffineTransform nodeToWorldTransform();
    CGAffineTransform worldToNodeTransform();
    CGPoint convertToNodeSpace(const CGPoint& worldPoint);
    CGPoint convertToWorldSpace(const CGPoint& nodePoint);
    CGPoint convertToNodeSpaceAR(const CGPoint& worldPoint);
    CGPoint convertToWorldSpaceAR(const CGPoint& nodePoint);
    CGPoint convertToWindowSpace(const CGPoint& nodePoint);
    CGPoint convertTouchToNodeSpace(CCTouch* touch);
    CGPoint convertTouchToNodeSpaceAR(CCTouch* touch);

    // --- free slots ---
    void* userData() const { return _userData; }
    void setUserData(void* data) { _userData = data; }
    Object* userObject() const { return _userObject; }
    void setUserObject(Object* object) { _userObject = object; }

    // Stores the z order only; the parent is not told.
    void _setZOrder(int64_t z) { _zOrder = z; }
    // Appends the child, marks the children for sorting and stores its z.
    void insertChild(CCNode* child, int64_t z);
    void childrenAlloc();
    virtual void detachChild(CCNode* child, bool cleanup);

    // The process-wide stamp given to added and reordered children.
    static uint64_t nodeArrivalCounter();
    static void setNodeArrivalCounter(uint64_t value);

protected:
    void markTransformDirty() { _isTransformDirty = _isInverseDirty = true; }

    float _rotationX = 0, _rotationY = 0;
    float _scaleX = 1, _scaleY = 1;
    float _vertexZ = 0;
    CGPoint _position;
    float _skewX = 0, _skewY = 0;
    CGPoint _anchorPointInPoints;
    CGPoint _anchorPoint;
    CGSize _contentSize;
    CGAffineTransform _transform;
    CGAffineTransform _inverse;
    bool _isTransformDirty = true;
    bool _isInverseDirty = true;
    Ref<CCCamera> _camera;
    Ref<CCGridBase> _grid;
    int64_t _zOrder = 0;
    Ref<CCArray> _children;
    CCNode* _parent = nullptr;
    int64_t _tag = -1;
    void* _userData = nullptr;
    Ref<Object> _userObject;
    Ref<CCGLProgram> _shaderProgram;
    int32_t _glServerState = 0;
    uint64_t _orderOfArrival = 0;
    Ref<CCScheduler> _scheduler;
    Ref<Object> _actionManager;  // a CCActionManager
    bool _isRunning = false;
    bool _visible = true;
    bool _ignoreAnchorPointForPosition = false;
    bool _isReorderChildDirty = false;
    bool _everScheduled = false;
};
