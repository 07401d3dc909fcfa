#pragma once
// Shared pieces of the bird, water and bridge tests: the test bundle's
// default sheet and sounds, the game's level classes, a landscape on a layer
// loaded from a level dictionary, and the real physics world.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "../../GameEngine/Graphics/GraphicsTestSupport.h"
#include "AppPaths.h"
#include "CCFileUtils.h"
#include "CCLayer.h"
#include "GameEngineAudio.h"
#include "GameEngineCamera.h"
#include "GameEngineDataFile.h"
#include "GameEngineLandscape.h"
#include "GameEnginePhysicWorld.h"
#include "GameEngineSpriteSheet.h"
#include "GameEngineStorage.h"
#include "GameHelper.h"
#include "LevelObjectClasses.h"
#include "TestSupport.h"

class ObjectsTest : public GraphicsGLTest {
protected:
    void SetUp() override {
        setenv("ALSOFT_DRIVERS", "null", 0);
        GraphicsGLTest::SetUp();
        restartOn("iphone5");
        AppPaths::setBundleDirectory(VM_TEST_BUNDLE);
        AppPaths::setDocumentsDirectory(docs.path());
        CCFileUtils::sharedFileUtils()->purgeCachedEntries();
        GameEngineStorage::reset();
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
        landscape = nullptr;
        layer = nullptr;
        gh()->reset();
        GraphicsGLTest::TearDown();
    }

    static GameEnginePhysicWorld* world() { return GameEnginePhysicWorld::Instance(); }
    static GameHelper* gh() { return GameHelper::Instance(); }
    static void step() { world()->tick(GameEnginePhysicWorld::kFixedStep); }

    // A node dictionary in file pixels (twice the points).
    static Value node(const std::string& className, const std::string& name, double x, double y, double w, double h,
                      Value::Dictionary keys = {}) {
        Value d = Value::dictionary();
        const bool image = className == "Bird" || className == "Woodplank";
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

    // Loads the nodes as one level on the test layer.
    GameEngineLandscape* load(Value::Array nodes, const std::string& shapes = "") {
        Value root = Value::dictionary();
        root.set("levelSize.x", Value(int64_t(0)));
        root.set("levelSize.y", Value(int64_t(0)));
        root.set("levelSize.width", Value(int64_t(8000)));
        root.set("levelSize.height", Value(int64_t(2000)));
        if (!shapes.empty()) root.set("physicShapeDefitionFile", shapes);
        root.set("nodes", Value(std::move(nodes)));
        landscape = GameEngineLandscape::landscape();
        landscape->setLayer(layer.get());
        landscape->setPhysicType(3);
        landscape->setPhysicFilterGroupIndex(-7);
        landscape->spriteSheets().push_back(GameEngineSpriteSheet::defaultSpriteSheet());
        std::optional<Bytes> bytes = GameEngineDataFile::pack(root, DataFileType::Landscape);
        EXPECT_TRUE(bytes);
        if (bytes) landscape->setData(*bytes);
        landscape->load();
        return landscape.get();
    }

    template <class T>
    T* nodeAt(size_t i) {
        if (!landscape || i >= landscape->nodes().size()) return nullptr;
        return dynamic_cast<T*>(landscape->nodes()[i].get());
    }

    // The number of effects started between two calls: each effect takes the
    // next source of the ring, so the marks' ids differ by one plus that.
    static int mark() { return GameEngineAudio::Instance()->playEffect("click.wav"); }

    TempDir docs;
    Ref<CCLayer> layer;
    Ref<GameEngineLandscape> landscape;
};
