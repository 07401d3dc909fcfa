// "graphics": the engine's drawing nodes together: the Wood background over
// its sky, the message frame (nine-slice, 200 x 50 points at opacity 200),
// the goal flag waving, and orange sparks from an engine particle emitter.

#include <GLES2/gl2.h>

#include "CCDirector.h"
#include "CCScene.h"
#include "GameEngineBackground.h"
#include "GameEngineDevice.h"
#include "GameEngineParticleEmitter.h"
#include "GameEngineSprite9.h"
#include "GameEngineSpriteSheet.h"
#include "GameEngineWavingSprite.h"
#include "TestScene.h"

namespace {

// Ticks the emitter every frame and puts each particle it wakes into the
// default sheet's batch node, so all of them draw in one call.
class SparkNode : public CCNode, public GameEngineParticleEmitterDelegate {
public:
    static Ref<SparkNode> withEmitter(GameEngineParticleEmitter* emitter, GameEngineSpriteSheet* sheet) {
        Ref<SparkNode> node = makeRef<SparkNode>();
        node->init();
        node->_emitter = emitter;
        node->_sheet = sheet;
        emitter->delegate = node.get();
        return node;
    }
    ~SparkNode() override {
        if (_emitter) _emitter->delegate = nullptr;
    }
    void onEnter() override {
        CCNode::onEnter();
        scheduleUpdate();
    }
    void onExit() override {
        unscheduleUpdate();
        CCNode::onExit();
    }
    void update(double dt) override { _emitter->tick(dt); }
    void activatedParticle(GameEngineParticle* particle) override {
        CCSprite* sprite = particle->sprite();
        if (!sprite->parent()) _sheet->addSprite(sprite, 0);
    }

private:
    Ref<GameEngineParticleEmitter> _emitter;
    GameEngineSpriteSheet* _sheet = nullptr;
};

Ref<CCScene> makeGraphicsScene() {
    const CGSize size = CCDirector::sharedDirector()->winSize();
    // The background's colour becomes the clear colour while it is shown.
    GameEngineDevice::setClearColorSetter([](float r, float g, float b, float a) { glClearColor(r, g, b, a); });
    Ref<CCScene> scene = CCScene::node();

    if (Ref<GameEngineBackground> background = GameEngineBackground::backgroundFromFile("backgroundBlue.plist"))
        scene->addChild(background, -9);

    if (Ref<GameEngineSprite9> frame = GameEngineSprite9::spriteWithFile("gameEngineMessageBorder.png", 10, 10)) {
        frame->scale9(CGSizeMake(200, 50));
        frame->setOpacity(200);
        frame->setPosition(CGPointMake(size.width / 2, size.height - 70));
        scene->addChild(frame, 2);
    }

    if (Ref<GameEngineWavingSprite> flag =
            GameEngineWavingSprite::spriteWithFileName("goalFlag.png", 10, 6, 32, CGPointZero)) {
        flag->setSpeed(18);
        flag->setAnchorPoint(CGPointMake(0.5, 0));
        flag->setScale(1.5f);
        flag->setPosition(CGPointMake(120, 120));
        scene->addChild(flag, 1);
    }

    GameEngineSpriteSheet* sheet = GameEngineSpriteSheet::defaultSpriteSheet();
    if (sheet && sheet->containsFrameName("txSnow1.png")) {
        sheet->addToLayer(scene, 3);
        if (Ref<GameEngineParticleEmitter> sparks = GameEngineParticleEmitter::particleEmitterWithMaxParticles(
                64, "txSnow1.png", CGPointMake(size.width - 150, 130))) {
            sparks->speed = CGPointMake(-30, 70);
            sparks->speedVar = CGPointMake(120, 60);
            sparks->gravity = CGPointMake(0, -60);
            sparks->rotationSpeed = 180;
            sparks->rotationSpeedVar = 360;
            sparks->color = ccColor3B{255, 190, 60};
            sparks->colorVar = ccColor3B{0, 40, 40};
            sparks->opacityMod = -110;
            sparks->scale = 1.6f;
            sparks->scaleVar = 0.8f;
            sparks->tickEmitSkip = 0;
            sparks->startEmit();
            scene->addChild(SparkNode::withEmitter(sparks, sheet));
        }
    }
    return scene;
}

const TestSceneRegistrar graphicsScene("graphics", makeGraphicsScene);

}  // namespace
