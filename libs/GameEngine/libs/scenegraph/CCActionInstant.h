#pragma once
// Instant actions do their whole work at once: show or hide a node, flip a
// sprite, place a node, or call back into the program. On their own they are
// stepped once; in a sequence they act when their turn comes. They act on
// every update they receive, whatever the fraction.

#include <functional>

#include "CCAction.h"
#include "Selectors.h"

class CCNode;

class CCActionInstant : public CCFiniteTimeAction {
public:
    static Ref<CCActionInstant> action();
    bool init() override;
    Ref<CCAction> copy() const override;
    bool isDone() const override { return true; }
    // Applies fraction 1 whatever the delta time.
    void step(double dt) override;
    void update(double) override {}
    // An instant action reverses into a copy of itself.
    Ref<CCFiniteTimeAction> reverse() const override;

protected:
    // The target as a node; asserts for other targets.
    CCNode* targetNode() const;
};

class CCShow : public CCActionInstant {
public:
    static Ref<CCShow> action();
    Ref<CCAction> copy() const override { return action(); }
    void update(double t) override;
    Ref<CCFiniteTimeAction> reverse() const override;
};

class CCHide : public CCActionInstant {
public:
    static Ref<CCHide> action();
    Ref<CCAction> copy() const override { return action(); }
    void update(double t) override;
    Ref<CCFiniteTimeAction> reverse() const override;
};

class CCToggleVisibility : public CCActionInstant {
public:
    static Ref<CCToggleVisibility> action();
    Ref<CCAction> copy() const override { return action(); }
    void update(double t) override;
};

class CCFlipX : public CCActionInstant {
public:
    static Ref<CCFlipX> actionWithFlipX(bool flipX);
    virtual bool initWithFlipX(bool flipX);
    Ref<CCAction> copy() const override { return actionWithFlipX(_flipX); }
    void update(double t) override;
    Ref<CCFiniteTimeAction> reverse() const override { return actionWithFlipX(!_flipX); }

protected:
    bool _flipX = false;
};

class CCFlipY : public CCActionInstant {
public:
    static Ref<CCFlipY> actionWithFlipY(bool flipY);
    virtual bool initWithFlipY(bool flipY);
    Ref<CCAction> copy() const override { return actionWithFlipY(_flipY); }
    void update(double t) override;
    Ref<CCFiniteTimeAction> reverse() const override { return actionWithFlipY(!_flipY); }

protected:
    bool _flipY = false;
};

class CCPlace : public CCActionInstant {
public:
    static Ref<CCPlace> actionWithPosition(const CGPoint& position);
    virtual bool initWithPosition(const CGPoint& position);
    Ref<CCAction> copy() const override { return actionWithPosition(_position); }
    void update(double t) override;

protected:
    CGPoint _position;
};

// Calls a method of a callback object, which it retains, without argument.
class CCCallFunc : public CCActionInstant {
public:
    static Ref<CCCallFunc> actionWithTarget(Object* target, SEL_CallFunc selector);
    virtual bool initWithTarget(Object* target, SEL_CallFunc selector);

    std::string description() const override;
    Ref<CCAction> copy() const override;
    void update(double) override { execute(); }
    // The call-back hook; subclasses call with their own arguments.
    virtual void execute();

    Object* targetCallback() const { return _targetCallback; }
    void setTargetCallback(Object* target) { _targetCallback = target; }

protected:
    Ref<Object> _targetCallback;
    SEL_CallFunc _selector = nullptr;
};

// Calls a method of the callback object with the node that runs the action.
class CCCallFuncN : public CCCallFunc {
public:
    static Ref<CCCallFuncN> actionWithTarget(Object* target, SEL_CallFuncN selector);
    virtual bool initWithTarget(Object* target, SEL_CallFuncN selector);
    using CCCallFunc::initWithTarget;

    Ref<CCAction> copy() const override;
    void execute() override;

protected:
    SEL_CallFuncN _selectorN = nullptr;
};

// Calls a method of the callback object with the running node and a data
// pointer, which it does not own.
class CCCallFuncND : public CCCallFuncN {
public:
    static Ref<CCCallFuncND> actionWithTarget(Object* target, SEL_CallFuncND selector, void* data);
    virtual bool initWithTarget(Object* target, SEL_CallFuncND selector, void* data);
    using CCCallFuncN::initWithTarget;

    Ref<CCAction> copy() const override;
    void execute() override;

    SEL_CallFuncND callbackMethod() const { return _callbackMethod; }
    void setCallbackMethod(SEL_CallFuncND method) { _callbackMethod = method; }

protected:
    void* _data = nullptr;
    SEL_CallFuncND _callbackMethod = nullptr;
};

// Calls a method of the callback object with a stored object, which it retains.
class CCCallFuncO : public CCCallFunc {
public:
    static Ref<CCCallFuncO> actionWithTarget(Object* target, SEL_CallFuncO selector, Object* object);
    virtual bool initWithTarget(Object* target, SEL_CallFuncO selector, Object* object);
    using CCCallFunc::initWithTarget;

    Ref<CCAction> copy() const override;
    void execute() override;

    Object* object() const { return _object; }
    void setObject(Object* object) { _object = object; }

protected:
    SEL_CallFuncO _selectorO = nullptr;
    Ref<Object> _object;
};

class CCCallBlock : public CCActionInstant {
public:
    static Ref<CCCallBlock> actionWithBlock(std::function<void()> block);
    virtual bool initWithBlock(std::function<void()> block);
    Ref<CCAction> copy() const override { return actionWithBlock(_block); }
    void update(double) override { execute(); }
    virtual void execute();

protected:
    std::function<void()> _block;
};

class CCCallBlockN : public CCActionInstant {
public:
    static Ref<CCCallBlockN> actionWithBlock(std::function<void(CCNode*)> block);
    virtual bool initWithBlock(std::function<void(CCNode*)> block);
    Ref<CCAction> copy() const override { return actionWithBlock(_block); }
    void update(double) override { execute(); }
    virtual void execute();

protected:
    std::function<void(CCNode*)> _block;
};

class CCCallBlockO : public CCActionInstant {
public:
    static Ref<CCCallBlockO> actionWithBlock(std::function<void(Object*)> block, Object* object);
    virtual bool initWithBlock(std::function<void(Object*)> block, Object* object);
    Ref<CCAction> copy() const override { return actionWithBlock(_block, _object); }
    void update(double) override { execute(); }
    virtual void execute();

    Object* object() const { return _object; }
    void setObject(Object* object) { _object = object; }

protected:
    std::function<void(Object*)> _block;
    Ref<Object> _object;
};
