// "LandscapeTest": loads the level named by --level into a layer with the
// race's landscape settings and runs it: each frame the level ticks before
// the physics world steps. The camera stands still for 300 frames, then pans
// right 4 points per frame. "riderWave" plays beside the crate. The counters
// are printed when the scene ends.

#include <cstdio>

#include "CCLayer.h"
#include "CCScene.h"
#include "CCSpriteFrameCache.h"
#include "GameEngineAnimatedCharacter.h"
#include "GameEngineCamera.h"
#include "GameEngineLandscape.h"
#include "GameEnginePhysicWorld.h"
#include "TestScene.h"

namespace {

class LandscapeTestLayer : public CCLayer {
public:
    bool init() override {
        if (!CCLayer::init()) return false;
        CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile("gameEngineSpriteSheetDefault.plist");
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
        _landscape->load();

        _rider = GameEngineAnimatedCharacter::character();
        _rider->playAnimation("riderWave");
        if (GameEngineLandscapeNode* crate = _landscape->getNodeWithName("crate"))
            _rider->setPosition({crate->position().x + 60, crate->position().y - 32});
        addChild(_rider.get(), 5);
        scheduleUpdate();
        return true;
    }

    void update(double dt) override {
        ++_frames;
        GameEngineCamera* camera = GameEngineCamera::Instance();
        if (_frames > 300) camera->setPosition({camera->position().x + 4, camera->position().y});
        _landscape->tick(dt);
        GameEnginePhysicWorld::Instance()->tick(dt);
        _rider->tick(dt);
        setPosition({-camera->position().x, -camera->position().y});
    }

    void onExit() override {
        std::printf("LandscapeTest: frames %d nodes %zu active %d created %d most %d\n", _frames,
                    _landscape->nodes().size(), _landscape->activeObjects(), _landscape->createdObjects(),
                    _landscape->mostActiveObjects());
        std::fflush(stdout);
        // The landscape holds this layer; letting it go here ends the cycle.
        unscheduleUpdate();
        _landscape = nullptr;
        CCLayer::onExit();
    }

private:
    Ref<GameEngineLandscape> _landscape;
    Ref<GameEngineAnimatedCharacter> _rider;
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
