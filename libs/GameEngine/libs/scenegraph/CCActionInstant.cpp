/*
 * Implements actions that take no time: init sets the duration to 0, and step ignores the elapsed
 * time and applies update(1) at once. Show, Hide, ToggleVisibility, Place and the sprite flips act
 * on their target during update; Show, Hide and ToggleVisibility reach it through targetNode,
 * which asserts that the target is a CCNode. The call-back classes store a target object with a
 * member pointer, or a std::function, and do their work in execute, skipping the call when either
 * is missing. Each factory creates the object with makeRef and then runs its init, and copy
 * rebuilds the action from the stored fields.
 */
#include "CCActionInstant.h"

#include <cinttypes>
#include <cstring>

#include "Assert.h"
#include "CCNode.h"
#include "CCSprite.h"
#include "Log.h"

// --- CCActionInstant ---------------------------------------------------------------

Ref<CCActionInstant> CCActionInstant::action() {
    auto a = makeRef<CCActionInstant>();
    a->init();
    return a;
}

bool CCActionInstant::init() {
    CCFiniteTimeAction::init();
    // Set after the base init, so every instant action reports a duration of 0.
    _duration = 0;
    return true;
}

Ref<CCAction> CCActionInstant::copy() const { return action(); }

// Applies the full effect in one step whatever time has passed.
void CCActionInstant::step(double) { update(1); }

// By default an instant action undoes itself; Show and Hide override this to return each other.
Ref<CCFiniteTimeAction> CCActionInstant::reverse() const { return ccCopyAction<CCFiniteTimeAction>(this); }

CCNode* CCActionInstant::targetNode() const {
    // A target that is not a CCNode casts to null, and the assert reports the action's class name.
    auto* node = dynamic_cast<CCNode*>(_target);
    VM_ASSERT(node, "%s: target must be a node", className().c_str());
    return node;
}

// --- visibility and placement -------------------------------------------------------

template <class T>
static Ref<T> makeInstant() {
    auto a = makeRef<T>();
    a->init();
    return a;
}

Ref<CCShow> CCShow::action() { return makeInstant<CCShow>(); }
void CCShow::update(double) { targetNode()->setVisible(true); }
Ref<CCFiniteTimeAction> CCShow::reverse() const { return CCHide::action(); }

Ref<CCHide> CCHide::action() { return makeInstant<CCHide>(); }
void CCHide::update(double) { targetNode()->setVisible(false); }
Ref<CCFiniteTimeAction> CCHide::reverse() const { return CCShow::action(); }

Ref<CCToggleVisibility> CCToggleVisibility::action() { return makeInstant<CCToggleVisibility>(); }
void CCToggleVisibility::update(double) {
    CCNode* node = targetNode();
    // Reads visibility at run time, so running this twice restores the start and the default
    // reverse is correct.
    node->setVisible(!node->visible());
}

Ref<CCFlipX> CCFlipX::actionWithFlipX(bool flipX) {
    auto a = makeRef<CCFlipX>();
    a->initWithFlipX(flipX);
    return a;
}

bool CCFlipX::initWithFlipX(bool flipX) {
    CCActionInstant::init();
    _flipX = flipX;
    return true;
}

void CCFlipX::update(double) {
    auto* sprite = dynamic_cast<CCSprite*>(_target);
    VM_ASSERT(sprite, "CCFlipX: target must be a sprite");
    // Sets the stored value rather than toggling it, so repeated runs give the same result.
    sprite->setFlipX(_flipX);
}

Ref<CCFlipY> CCFlipY::actionWithFlipY(bool flipY) {
    auto a = makeRef<CCFlipY>();
    a->initWithFlipY(flipY);
    return a;
}

bool CCFlipY::initWithFlipY(bool flipY) {
    CCActionInstant::init();
    _flipY = flipY;
    return true;
}

void CCFlipY::update(double) {
    auto* sprite = dynamic_cast<CCSprite*>(_target);
    VM_ASSERT(sprite, "CCFlipY: target must be a sprite");
    sprite->setFlipY(_flipY);
}

Ref<CCPlace> CCPlace::actionWithPosition(const CGPoint& position) {
    auto a = makeRef<CCPlace>();
    a->initWithPosition(position);
    return a;
}

bool CCPlace::initWithPosition(const CGPoint& position) {
    CCActionInstant::init();
    _position = position;
    return true;
}

void CCPlace::update(double) {
    // A CCPositionTarget takes precedence, and the early return means such a target never gets
    // setPosition.
    if (auto* other = dynamic_cast<CCPositionTarget*>(_target)) {
        other->setActionPosition(_position);
        return;
    }
    targetNode()->setPosition(_position);
}

// --- call-backs --------------------------------------------------------------------

Ref<CCCallFunc> CCCallFunc::actionWithTarget(Object* target, SEL_CallFunc selector) {
    auto a = makeRef<CCCallFunc>();
    a->initWithTarget(target, selector);
    return a;
}

bool CCCallFunc::initWithTarget(Object* target, SEL_CallFunc selector) {
    CCActionInstant::init();
    _targetCallback = target;
    _selector = selector;
    return true;
}

std::string CCCallFunc::description() const {
    // A member-function pointer has no name; its bytes identify it.
    unsigned char bytes[sizeof(SEL_CallFunc)];
    std::memcpy(bytes, &_selector, sizeof bytes);
    std::string selector;
    for (unsigned char b : bytes) selector += stringWithFormat("%02x", b);
    // The selector prints as the hex of its raw bytes, whose length and order depend on the
    // platform's member-pointer layout.
    return stringWithFormat("<%s = %p | Tag = %" PRId64 " | selector = %s>", className().c_str(),
                            static_cast<const void*>(this), _tag, selector.c_str());
}

Ref<CCAction> CCCallFunc::copy() const { return actionWithTarget(_targetCallback, _selector); }

void CCCallFunc::execute() {
    if (_targetCallback && _selector) (_targetCallback.get()->*_selector)();
}

Ref<CCCallFuncN> CCCallFuncN::actionWithTarget(Object* target, SEL_CallFuncN selector) {
    auto a = makeRef<CCCallFuncN>();
    a->initWithTarget(target, selector);
    return a;
}

bool CCCallFuncN::initWithTarget(Object* target, SEL_CallFuncN selector) {
    // Clears the base selector so that only _selectorN carries the callback.
    CCCallFunc::initWithTarget(target, static_cast<SEL_CallFunc>(nullptr));
    _selectorN = selector;
    return true;
}

Ref<CCAction> CCCallFuncN::copy() const { return actionWithTarget(_targetCallback, _selectorN); }

void CCCallFuncN::execute() {
    // Passes the object the action runs on, not the callback target.
    if (_targetCallback && _selectorN) (_targetCallback.get()->*_selectorN)(_target);
}

Ref<CCCallFuncND> CCCallFuncND::actionWithTarget(Object* target, SEL_CallFuncND selector, void* data) {
    auto a = makeRef<CCCallFuncND>();
    a->initWithTarget(target, selector, data);
    return a;
}

bool CCCallFuncND::initWithTarget(Object* target, SEL_CallFuncND selector, void* data) {
    CCCallFunc::initWithTarget(target, static_cast<SEL_CallFunc>(nullptr));
    _data = data;
    _callbackMethod = selector;
    return true;
}

// The copy shares the same raw _data pointer; the action does not manage what it points to.
Ref<CCAction> CCCallFuncND::copy() const { return actionWithTarget(_targetCallback, _callbackMethod, _data); }

void CCCallFuncND::execute() {
    if (_targetCallback && _callbackMethod) (_targetCallback.get()->*_callbackMethod)(_target, _data);
}

Ref<CCCallFuncO> CCCallFuncO::actionWithTarget(Object* target, SEL_CallFuncO selector, Object* object) {
    auto a = makeRef<CCCallFuncO>();
    a->initWithTarget(target, selector, object);
    return a;
}

bool CCCallFuncO::initWithTarget(Object* target, SEL_CallFuncO selector, Object* object) {
    CCCallFunc::initWithTarget(target, static_cast<SEL_CallFunc>(nullptr));
    _selectorO = selector;
    _object = object;
    return true;
}

Ref<CCAction> CCCallFuncO::copy() const { return actionWithTarget(_targetCallback, _selectorO, _object); }

void CCCallFuncO::execute() {
    if (_targetCallback && _selectorO) (_targetCallback.get()->*_selectorO)(_object);
}

Ref<CCCallBlock> CCCallBlock::actionWithBlock(std::function<void()> block) {
    auto a = makeRef<CCCallBlock>();
    a->initWithBlock(std::move(block));
    return a;
}

bool CCCallBlock::initWithBlock(std::function<void()> block) {
    CCActionInstant::init();
    _block = std::move(block);
    return true;
}

void CCCallBlock::execute() {
    // An empty std::function is skipped instead of throwing.
    if (_block) _block();
}

Ref<CCCallBlockN> CCCallBlockN::actionWithBlock(std::function<void(CCNode*)> block) {
    auto a = makeRef<CCCallBlockN>();
    a->initWithBlock(std::move(block));
    return a;
}

bool CCCallBlockN::initWithBlock(std::function<void(CCNode*)> block) {
    CCActionInstant::init();
    _block = std::move(block);
    return true;
}

void CCCallBlockN::execute() {
    // The block receives null when the action's target is not a CCNode.
    if (_block) _block(dynamic_cast<CCNode*>(_target));
}

Ref<CCCallBlockO> CCCallBlockO::actionWithBlock(std::function<void(Object*)> block, Object* object) {
    auto a = makeRef<CCCallBlockO>();
    a->initWithBlock(std::move(block), object);
    return a;
}

bool CCCallBlockO::initWithBlock(std::function<void(Object*)> block, Object* object) {
    CCActionInstant::init();
    _block = std::move(block);
    _object = object;
    return true;
}

void CCCallBlockO::execute() {
    if (_block) _block(_object);
}
