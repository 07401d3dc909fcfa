#pragma once
// The effects tests' fixture: an offscreen view, a fresh bundle holding a
// default sprite sheet with the dirt frames, the exhaust puff image and the
// sounds the effects play, on a chosen device.

#include <cstdlib>
#include <string>

#include "../../GameEngine/Graphics/GraphicsTestSupport.h"
#include "../../SoundEngine/SoundTestFiles.h"
#include "CCLayer.h"
#include "GameEngineSpriteSheet.h"
#include "GameHelper.h"

class EffectsTest : public GraphicsGLTest {
protected:
    void SetUp() override {
        setenv("ALSOFT_DRIVERS", "null", 0);
        GraphicsGLTest::SetUp();
        onDevice("iphone5");
    }
    void TearDown() override {
        layer = nullptr;
        GraphicsGLTest::TearDown();
    }

    // Fresh singletons on the device, with the bundle written anew.
    void onDevice(const std::string& device) {
        layer = nullptr;
        restartOn(device);
        std::vector<Frame> frames;
        int x = 0;
        for (const char* name : {"txSnow1.png", "txSnow2.png", "txGrey1.png", "txGrey2.png", "txWood1.png",
                                 "txWood2.png", "txStone1.png", "txStone2.png", "dirtA.png", "dirtB.png", "dirtC.png",
                                 "altA.png", "altB.png"}) {
            frames.push_back({name, x, 0, 4, 4});
            x += 4;
        }
        writeSheet(kGameEngineSpriteSheetDefault, 64, 8, frames, [](int, int) { return solid(200, 150, 100); });
        writeSheet("particleSmokeExhaust", 16, 16, {}, [](int, int) { return solid(255, 255, 255, 128); });
        for (const char* name : {"metalstress.wav", "bones1.wav", "bones2.wav", "bones3.wav", "bones4.wav",
                                 "bones5.wav", "femalePain1.wav", "femalePain2.wav", "femalePain3.wav", "grunt1.wav",
                                 "grunt2.wav", "grunt3.wav", "grunt4.wav", "idle.wav", "engine.wav",
                                 "air2.wav", "brake1.wav", "onGravel.wav", "snowScrape.wav", "rocketLoad.wav",
                                 "rocket.wav", "impactGravel.wav", "bodyImpact1.wav", "bodyImpact2.wav",
                                 "bodyImpact3.wav", "bodyImpact4.wav"})
            ASSERT_TRUE(writeSine(bundle.file(name), kWav16, 1, 22050, 2205));
        GameEngineSpriteSheet::defaultSpriteSheet();
        layer = CCLayer::node();
        GameHelper::Instance()->setFixedParticleLayer(layer.get());
    }

    Ref<CCLayer> layer;
};
