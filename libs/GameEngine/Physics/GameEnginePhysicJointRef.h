#pragma once
// A handle on a Box2D joint that reads null once the joint is gone. Box2D
// destroys the joints of a body with the body; the world's destruction
// listener then clears every handle to them, so model wrappers, character
// components and ragdoll slots never hold a stale joint. Handles link
// themselves into one list (no allocation); main thread only.

#include <box2d/box2d.h>

class GameEnginePhysicJointRef {
public:
    GameEnginePhysicJointRef() = default;
    explicit GameEnginePhysicJointRef(b2Joint* joint) { reset(joint); }
    GameEnginePhysicJointRef(const GameEnginePhysicJointRef& o) { reset(o._joint); }
    GameEnginePhysicJointRef& operator=(const GameEnginePhysicJointRef& o) {
        if (this != &o) reset(o._joint);
        return *this;
    }
    GameEnginePhysicJointRef& operator=(b2Joint* joint) {
        reset(joint);
        return *this;
    }
    ~GameEnginePhysicJointRef() { unlink(); }

    void reset(b2Joint* joint = nullptr);
    b2Joint* get() const { return _joint; }
    b2Joint* operator->() const { return _joint; }
    explicit operator bool() const { return _joint != nullptr; }

    // Clears every handle to the joint (called when Box2D destroys it).
    static void jointDestroyed(b2Joint* joint);
    // Number of live non-null handles (for tests).
    static int liveCount();

private:
    void link();
    void unlink();

    b2Joint* _joint = nullptr;
    GameEnginePhysicJointRef* _prev = nullptr;
    GameEnginePhysicJointRef* _next = nullptr;
    bool _linked = false;
};
