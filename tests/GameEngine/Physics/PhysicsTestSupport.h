#pragma once
// Shared fixtures of the physics tests: a fresh world per case and a delegate
// that records what it hears.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "GameEnginePhysicContact.h"
#include "GameEnginePhysicObject.h"
#include "GameEnginePhysicObjectDelegate.h"
#include "GameEnginePhysicWorld.h"

struct ContactRecordCall {
    bool begin = true;
    GameEnginePhysicObject* other = nullptr;
    int points = 0;
    CGPoint normal;
    float impactForce = 0;
};

class RecordingDelegate : public Object,
                          public GameEnginePhysicCollisionDelegate,
                          public GameEnginePhysicEndCollisionDelegate {
public:
    void collisionWith(GameEnginePhysicObject* other, b2Contact* contact) override {
        GameEnginePhysicContact c(contact, false);
        calls.push_back({true, other, c.contactPoints(), c.normals()[0], c.impactForce()});
        if (onBegin) onBegin(other, contact);
    }
    void endCollisionWith(GameEnginePhysicObject* other, b2Contact* contact) override {
        calls.push_back({false, other, 0, {}, 0});
        if (onEnd) onEnd(other, contact);
    }
    int count(bool begin) const {
        int n = 0;
        for (const auto& c : calls) n += c.begin == begin;
        return n;
    }
    std::vector<ContactRecordCall> calls;
    std::function<void(GameEnginePhysicObject*, b2Contact*)> onBegin;
    std::function<void(GameEnginePhysicObject*, b2Contact*)> onEnd;
};

// A fresh world per case over Base (a plain test, or one with a GL view and
// a bundle for cases that make sprites).
template <class Base>
class PhysicsFixture : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        world = GameEnginePhysicWorld::worldWithGravity(CGPoint{0, -50});
        world->setStepsPerTick(3);
        world->setVelocityIterations(5);
        world->setPositionIterations(8);
    }
    void TearDown() override {
        world = nullptr;
        Base::TearDown();
    }
    int bodyCount() const { return world->world()->GetBodyCount(); }
    int jointCount() const { return world->world()->GetJointCount(); }
    void ticks(int n) {
        for (int i = 0; i < n; ++i) world->tick(GameEnginePhysicWorld::kFixedStep);
    }
    // A static ground whose top is at y = 0 points, 200 m wide.
    Ref<GameEnginePhysicObject> ground(Object* delegate = nullptr) {
        auto g = GameEnginePhysicObject::objectWithDelegate(delegate);
        g->createBoxBody(world, CGPoint{0, -8}, 800, 8, 0, 0.6f, 0, true, false);
        return g;
    }
    Ref<GameEnginePhysicWorld> world;
};

using PhysicsTest = PhysicsFixture<::testing::Test>;
