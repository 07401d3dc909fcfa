// "LandscapeTest": loads the level named by --level into a layer with the
// race's landscape settings and runs it: each frame the level ticks before
// the physics world steps. The camera stands still for 300 frames, then pans
// right 4 points per frame. "riderWave" plays beside the crate and turns into
// physics at frame 60 (pushed, so that it falls over). The scene prints what
// the tests check: the rider's bodies and joints, when its parts rest, the
// crate's first contact and when it sleeps, and the counters at the end.

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "CCLayer.h"
#include "CCScene.h"
#include "GameEngineAnimatedCharacter.h"
#include "GameEngineCamera.h"
#include "GameEngineLandscape.h"
#include "GameEngineLandscapeSprite.h"
#include "GameEnginePhysicContact.h"
#include "GameEnginePhysicObject.h"
#include "GameEnginePhysicWorld.h"
#include "GameEngineSpriteSheet.h"
#include "TestScene.h"

namespace {

// Takes the crate's contacts in place of the crate node and prints the first.
class ContactProbe : public Object, public GameEnginePhysicCollisionDelegate {
public:
    void collisionWith(GameEnginePhysicObject*, b2Contact* contact) override {
        if (_reported || !contact) return;
        _reported = true;
        const GameEnginePhysicContact record(contact, false);
        const CGPoint n = record.normals()[0];
        std::printf("LandscapeTest: crate first contact points %d normal %.4f impact %.4f\n", record.contactPoints(),
                    std::hypot(n.x, n.y), double(record.impactForce()));
        std::fflush(stdout);
    }

private:
    bool _reported = false;
};

// The lowest point of a body's polygons, in points.
double lowestPoint(b2Body* body) {
    double lowest = 1e30;
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
        if (f->GetType() != b2Shape::e_polygon) continue;
        const auto* poly = static_cast<const b2PolygonShape*>(f->GetShape());
        for (int i = 0; i < poly->m_count; ++i)
            lowest = std::min(lowest, double(body->GetWorldPoint(poly->m_vertices[i]).y) * 8.0);
    }
    return lowest;
}

class LandscapeTestLayer : public CCLayer {
public:
    bool init() override {
        if (!CCLayer::init()) return false;
        GameEngineCamera::Instance()->setPosition({0, 0});
        _landscape = GameEngineLandscape::landscape();
        _landscape->setFilePath(testSceneLevel().empty() ? "devFlat" : testSceneLevel());
        _landscape->setLayer(this);
        _landscape->setBezierBaseZOrder(3);
        _landscape->setBezierMinimumFriction(0.9f);
        _landscape->setBezierMaximumRestitution(0.25f);
        _landscape->setMinimumSpritePhysicsFriction(0.7f);
        _landscape->setMinimumSpritePhysicsDensity(0.5f);
        _landscape->setPhysicType(3);
        _landscape->setPhysicFilterGroupIndex(-7);
        // The level's images come from the default sheet, drawn in front of
        // the terrain.
        GameEngineSpriteSheet* sheet = GameEngineSpriteSheet::defaultSpriteSheet();
        sheet->addToLayer(this, 1);
        _landscape->spriteSheets().emplace_back(sheet);
        _landscape->load();

        // The rider's parts are frames of the default sheet: it is a
        // character of that sheet, drawn in the sheet's batch.
        _rider = GameEngineAnimatedCharacter::characterWithSpriteSheet(sheet);
        sheet->addSprite(_rider.get(), 5);
        _rider->playAnimation("riderWave");
        if (GameEngineLandscapeNode* crate = _landscape->getNodeWithName("crate"))
            _rider->setPosition({crate->position().x + 60, crate->position().y - 32});
        scheduleUpdate();
        return true;
    }

    void update(double dt) override {
        ++_frames;
        GameEngineCamera* camera = GameEngineCamera::Instance();
        if (_frames > 300) camera->setPosition({camera->position().x + 4, camera->position().y});
        _landscape->tick(dt);
        watchCrateContacts();
        GameEnginePhysicWorld::Instance()->tick(dt);
        _rider->tick(dt);
        if (_frames == 60) riderToPhysics();
        reportRest();
        setPosition({-camera->position().x, -camera->position().y});
    }

    // The crate's body exists once its node is active; the probe takes its
    // contacts before the first step that can touch the ground.
    void watchCrateContacts() {
        auto* crate = dynamic_cast<GameEngineLandscapeSprite*>(_landscape->getNodeWithName("crate"));
        GameEnginePhysicObject* body = crate ? crate->physicObject() : nullptr;
        if (body && body->delegate() != _probe.get()) body->setDelegate(_probe.get());
        _crateBody = body && body->hasBody() ? body->body() : nullptr;
    }

    void riderToPhysics() {
        _rider->toPhysic();
        _rider->setVisible(false);
        _rider->setLinearVelocity({12, 6});
        int joints = 0;
        if (GameEngineAnimatedCharacterAnimation* a = _rider->activeAnimation())
            for (const auto& c : a->components()) joints += c->joint() ? 1 : 0;
        std::printf("LandscapeTest: riderWave physics at frame %d bodies %zu joints %d\n", _frames,
                    _rider->physicObjects().size(), joints);
        std::fflush(stdout);
    }

    void reportRest() {
        if (_crateBody && !_crateAsleep && !_crateBody->IsAwake()) {
            _crateAsleep = true;
            std::printf("LandscapeTest: crate asleep at frame %d lowest %.4f\n", _frames, lowestPoint(_crateBody));
            std::fflush(stdout);
        }
        if (_rider->isPhysics() && !_riderRests && !_rider->physicObjects().empty()) {
            bool asleep = true;
            for (const auto& o : _rider->physicObjects()) asleep = asleep && o->hasBody() && !o->body()->IsAwake();
            if (asleep) {
                _riderRests = true;
                std::printf("LandscapeTest: riderWave rests at frame %d\n", _frames);
                std::fflush(stdout);
            }
        }
    }

    void onExit() override {
        std::printf("LandscapeTest: frames %d nodes %zu active %d created %d most %d\n", _frames,
                    _landscape->nodes().size(), _landscape->activeObjects(), _landscape->createdObjects(),
                    _landscape->mostActiveObjects());
        std::fflush(stdout);
        // The landscape holds this layer; letting it go here ends the cycle.
        unscheduleUpdate();
        _rider->reset();
        _rider->removeFromParentAndCleanup(true);  // the default sheet outlives the scene
        _crateBody = nullptr;
        _landscape = nullptr;
        CCLayer::onExit();
    }

private:
    Ref<GameEngineLandscape> _landscape;
    Ref<GameEngineAnimatedCharacter> _rider;
    Ref<ContactProbe> _probe = makeRef<ContactProbe>();
    b2Body* _crateBody = nullptr;
    bool _crateAsleep = false, _riderRests = false;
    int _frames = 0;
};

Ref<CCScene> makeLandscapeTestScene() {
    auto scene = CCScene::node();
    auto layer = makeRef<LandscapeTestLayer>();
    if (!layer->init()) return {};
    scene->addChild(layer.get());
    return scene;
}

const TestSceneRegistrar reg("LandscapeTest", makeLandscapeTestScene);

}  // namespace
