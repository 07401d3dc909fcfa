#pragma once
// The level-object tests' fixture: an offscreen view, the game's level
// classes, levels made from node dictionaries loaded on a layer, and the real
// physics world. Two bundle set-ups share it:
//   ObjectsTest (birds, water, bridges) reads the test bundle's default
//   sheet and sounds, with gravity on;
//   SceneryTest (scenery and triggers) writes a fresh bundle on a chosen
//   device: a default sheet holding the scenery frames, a stand-alone banner
//   image, the sounds, characters and shape definitions the objects read;
//   the layer holds the default sheet like the race layer, and gravity is off
//   unless a test turns it on.
// Rider parts are small dynamic bodies of a physic type moved by hand.

#include <AL/al.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "../../GameEngine/Graphics/GraphicsTestSupport.h"
#include "../../SoundEngine/SoundTestFiles.h"
#include "AppPaths.h"
#include "CCFileUtils.h"
#include "CCLayer.h"
#include "DirtParticleManager.h"
#include "GameEngineAudio.h"
#include "GameEngineCamera.h"
#include "GameEngineDataFile.h"
#include "GameEngineLandscape.h"
#include "GameEnginePhysicObject.h"
#include "GameEnginePhysicWorld.h"
#include "GameEngineSpriteSheet.h"
#include "GameEngineStorage.h"
#include "GameHelper.h"
#include "LevelObjectClasses.h"
#include "Log.h"
#include "SimpleAudioEngine.h"
#include "TestPaths.h"
#include "TestSupport.h"

class LevelObjectsTest : public GraphicsGLTest {
protected:
    static constexpr double kStep = GameEnginePhysicWorld::kFixedStep;

    void SetUp() override {
        setenv("ALSOFT_DRIVERS", "null", 0);
        GraphicsGLTest::SetUp();
    }
    void TearDown() override {
        parts.clear();
        landscape = nullptr;
        layer = nullptr;
        GraphicsGLTest::TearDown();
    }

    static GameEnginePhysicWorld* world() { return GameEnginePhysicWorld::Instance(); }
    static GameHelper* gh() { return GameHelper::Instance(); }
    // One physics tick alone.
    static void step() { world()->tick(kStep); }

    // A node dictionary in level points (the file holds twice the points).
    static Value node(const std::string& className, const std::string& name, double x, double y, double w, double h,
                      Value::Dictionary keys = {}) {
        const bool image = className == "Bird" || className == "Woodplank" || className == "PlantMover" ||
                           className == "Waving" || className == "Chamois" || className == "DynamicEx" ||
                           className == "Goal";
        Value d = Value::dictionary();
        d.set("Type", image ? "LandscapeNodeImage" : "LandscapeNodeObject");
        d.set("className", className);
        d.set("Name", name);
        d.set("position.x", Value(int64_t(x * 2)));
        d.set("position.y", Value(int64_t(y * 2)));
        d.set(image ? "size.width" : "size.x", Value(int64_t(w * 2)));
        d.set(image ? "size.height" : "size.y", Value(int64_t(h * 2)));
        if (image) {
            d.set("scale.x", 1.0);
            d.set("scale.y", 1.0);
            d.set("anchorPoint.x", 0.5);
            d.set("anchorPoint.y", 0.5);
            d.set("opacity", 255);
        }
        d.set("Keys", Value::array({Value(std::move(keys))}));
        return d;
    }
    static Value image(Value d, const std::string& frame) {
        d.set("image", frame);
        return d;
    }

    // How a level is loaded: its shape definitions file (none when empty),
    // the image bodies' least density (0: the landscape's own), whether the
    // level is reset after loading as a race does before its first run, and
    // the level's sheets after the default one (sheet 0).
    struct LoadOptions {
        std::string shapes;
        float minimumDensity = 0;
        bool reset = false;
        std::vector<Ref<GameEngineSpriteSheet>> sheets = {};
    };
    GameEngineLandscape* loadLevel(Value::Array nodes, const LoadOptions& options) {
        landscape = GameEngineLandscape::landscape();
        landscape->setLayer(layer.get());
        landscape->setPhysicType(3);
        landscape->setPhysicFilterGroupIndex(-7);
        if (options.minimumDensity > 0) landscape->setMinimumSpritePhysicsDensity(options.minimumDensity);
        landscape->spriteSheets().emplace_back(GameEngineSpriteSheet::defaultSpriteSheet());
        for (const Ref<GameEngineSpriteSheet>& sheet : options.sheets) landscape->spriteSheets().push_back(sheet);
        Value root = Value::dictionary();
        root.set("levelSize.x", Value(int64_t(0)));
        root.set("levelSize.y", Value(int64_t(0)));
        root.set("levelSize.width", Value(int64_t(8000)));
        root.set("levelSize.height", Value(int64_t(2000)));
        if (!options.shapes.empty()) root.set("physicShapeDefitionFile", options.shapes);
        root.set("nodes", Value(std::move(nodes)));
        std::optional<Bytes> bytes = GameEngineDataFile::pack(root, DataFileType::Landscape);
        EXPECT_TRUE(bytes);
        if (bytes) landscape->setData(*bytes);
        landscape->load();
        if (options.reset) landscape->reset();
        return landscape.get();
    }

    template <class T>
    T* nodeAt(size_t i) {
        if (!landscape || i >= landscape->nodes().size()) return nullptr;
        return dynamic_cast<T*>(landscape->nodes()[i].get());
    }
    template <class T>
    T* find(const std::string& name) {
        return landscape ? dynamic_cast<T*>(landscape->getNodeWithName(name)) : nullptr;
    }

    // One race frame: the level's tick, then the physics step.
    void frame() {
        if (landscape) landscape->tick(kStep);
        world()->tick(kStep);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }

    // A small dynamic body of a physic type (4: a rider part).
    GameEnginePhysicObject* part(int type, const CGPoint& at) {
        auto p = makeRef<GameEnginePhysicObject>();
        EXPECT_TRUE(p->createBoxBody(world(), at, 2, 2, 1, 0.5f, 0, false, false));
        p->setPhysicType(type);
        parts.push_back(p);
        return p.get();
    }

    static std::string joined(const LogCapture& log) {
        std::string out;
        for (const std::string& line : log.lines()) out += line + "\n";
        return out;
    }

    // The number of effects started between two calls: each effect takes the
    // next source of the ring, so the marks' ids differ by one plus that.
    static int mark() { return GameEngineAudio::Instance()->playEffect("click.wav"); }

    // How many sources play the file now.
    static int playing(const std::string& file) {
        SimpleAudioEngine* audio = SimpleAudioEngine::sharedEngine();
        const ALuint probe = audio->playEffect(file, 1, 0, 0);
        if (probe == 0) return -1;
        ALint buffer = 0;
        alGetSourcei(probe, AL_BUFFER, &buffer);
        audio->stopEffect(probe);
        int count = 0;
        for (ALuint id = 1; id < 512; ++id) {
            if (id == probe || !alIsSource(id)) continue;
            ALint b = 0, state = 0;
            alGetSourcei(id, AL_BUFFER, &b);
            alGetSourcei(id, AL_SOURCE_STATE, &state);
            if (b == buffer && state == AL_PLAYING) ++count;
        }
        return count;
    }

    Ref<CCLayer> layer;
    Ref<GameEngineLandscape> landscape;
    std::vector<Ref<GameEnginePhysicObject>> parts;
};

// Birds, water and bridges on the test bundle.
class ObjectsTest : public LevelObjectsTest {
protected:
    void SetUp() override {
        LevelObjectsTest::SetUp();
        restartOnBuiltBundle(VM_TEST_BUNDLE, docs.path());
        GameEngineSpriteSheet::defaultSpriteSheet();
        LevelObjectClasses::registerClasses();
        gh()->reset();
        // No crow unless a test asks for one.
        gh()->setTimeBeforeAllowCrowSound(1000);
        layer = CCLayer::node();
        gh()->setGameLayer(layer.get());
        GameEngineCamera::Instance()->reset();
        world()->world()->SetGravity(b2Vec2(0, -50));
        srandom(7);
    }
    void TearDown() override {
        parts.clear();
        landscape = nullptr;
        layer = nullptr;
        gh()->reset();
        LevelObjectsTest::TearDown();
    }

    // Loads the nodes as one level on the test layer.
    GameEngineLandscape* load(Value::Array nodes, const std::string& shapes = "") {
        return loadLevel(std::move(nodes), {shapes, 0, false});
    }

    TempDir docs;
};

// Scenery and triggers on a bundle written for the test.
class SceneryTest : public LevelObjectsTest {
protected:
    void SetUp() override {
        LevelObjectsTest::SetUp();
        onDevice("iphone5");
    }

    // Fresh singletons on the device, with the bundle written anew.
    void onDevice(const std::string& device) {
        parts.clear();
        landscape = nullptr;
        layer = nullptr;
        restartOn(device);
        std::vector<Frame> frames;
        int x = 0;
        for (const char* name : {"missingImage.png", "txSnow1.png", "txSnow2.png", "plantFern.png", "bannerCloth.png",
                                 "stoneBoulder.png", "woodLedge.png", "txLeaf1.png", "txLeaf2.png", "txLeaf3.png",
                                 "vane.png"}) {
            frames.push_back({name, x, 0, 16, 16});
            x += 16;
        }
        writeSheet(kGameEngineSpriteSheetDefault, 256, 16, frames, [](int, int) { return solid(120, 160, 80); });
        writeSheet("bannerCloth", 32, 16, {}, [](int, int) { return solid(200, 40, 40); });
        // Effects long enough to be still playing when a test looks.
        for (const char* name : {"rumble.wav", "rockLoose.wav", "gravel1.wav", "gravel2.wav", "waterfall.wav"})
            ASSERT_TRUE(writeSine(bundle.file(name), kWav16, 1, 22050, 22050 * 3));
        writeCharacter("windmill");
        writeCharacter("chamois");
        writeCharacter("chamois1");
        // 16 x 16 point boxes over the hanging objects' images (file pixels are
        // halved), centred on the node.
        Value images = Value::array();
        for (const char* image : {"stoneBoulder.png", "woodLedge.png"})
            images.push(Value::dictionary(
                {{"image", image},
                 {"shapes", Value::array({Value::dictionary(
                               {{"name", "body"},
                                {"type", "poly"},
                                {"points", Value::array({"{0,0}", "{32,0}", "{32,32}", "{0,32}"})}})})}}));
        writePlist("levelShapes.plist", Value::dictionary({{"images", images}}));

        LevelObjectClasses::registerClasses();
        GameEngineSpriteSheet* sheet = GameEngineSpriteSheet::defaultSpriteSheet();
        layer = CCLayer::node();
        sheet->addToLayer(layer.get(), 1);
        GameHelper::Instance()->setGameLayer(layer.get());
        GameHelper::Instance()->setPlayerPosition({0, 0});
        DirtParticleManager::Instance()->initParticles();
        GameEngineCamera::Instance()->setPosition({0, 0});
        world()->world()->SetGravity(b2Vec2(0, 0));
    }

    // One keyframe at 0 and one at 10 (100 ms apart): the root turns a full
    // circle in one second.
    void writeCharacter(const std::string& name) {
        auto key = [](int64_t index, double rotation) {
            return Value::dictionary({{"index", Value(index)}, {"rotation", Value(rotation)}, {"scale.x", 1.0},
                                      {"scale.y", 1.0}, {"relativeImagePath", "vane.png"}});
        };
        Value root = Value::dictionary({{"name", "root"}, {"keyframes", Value::array({key(0, 0), key(10, -360)})}});
        Value file = Value::dictionary({{"AnimationTime", Value(int64_t(1000))},
                                        {"FrameTime", Value(int64_t(100))},
                                        {"component", root}});
        ASSERT_TRUE(GameEngineDataFile::write(bundle.file(name + ".character"), file, DataFileType::Character));
    }

    // A level of the nodes (with the shape definitions and any sheets after
    // the default one), loaded and reset as a race does before its first run.
    GameEngineLandscape* load(Value::Array nodes, std::vector<Ref<GameEngineSpriteSheet>> sheets = {}) {
        return loadLevel(std::move(nodes), {"levelShapes.plist", 0.5f, true, std::move(sheets)});
    }
};
