/*
 * Each landscape test case gets a 64 by 48 GL view and a fresh layer. The helpers build level
 * dictionaries from object nodes, pack them into the landscape data format and load them into a
 * landscape with fixed physics and z-order settings. RecordingNode is a game-object node that adds
 * one letter to events for each lifecycle hook, counts ticks and answers removal requests from
 * allowRemove. Once it is registered under its class name, tests can check the order in which the
 * landscape calls it.
 */
#pragma once
// Shared pieces of the landscape tests: a GL context per case (terrain
// uploads its geometry), level files packed in memory and a recording node.

#include <gtest/gtest.h>

#include "CCGLView.h"
#include "CCLayer.h"
#include "GameEngineCamera.h"
#include "GameEngineDataFile.h"
#include "GameEngineLandscape.h"
#include "GameEngineLandscapeClasses.h"
#include "GameEngineLandscapeGameObject.h"
#include "Log.h"

class LandscapeTest : public ::testing::Test {
protected:
    void SetUp() override {
        view = CCGLView::viewWithFrame(CGRect{{0, 0}, {64, 48}});
        // A failed ASSERT in SetUp skips the test body, so no case runs against a null view.
        ASSERT_TRUE(view) << "no GLES 2.0 context";
        layer = CCLayer::node();
    }

    // A landscape loaded from the level dictionary, with the race's settings.
    Ref<GameEngineLandscape> loadLevel(const Value& root) {
        auto l = GameEngineLandscape::landscape();
        configure(*l);
        // When pack returns nothing, the EXPECT records the failure. The landscape is still loaded
        // without data, so the caller always gets a landscape back.
        std::optional<Bytes> bytes = GameEngineDataFile::pack(root, DataFileType::Landscape);
        EXPECT_TRUE(bytes);
        if (bytes) l->setData(*bytes);
        l->load();
        return l;
    }

    // loadLevel applies these settings before setData and load, so every level in these tests is
    // built with the same z base, friction and restitution limits, sprite density, physic type and
    // filter group.
    void configure(GameEngineLandscape& l) {
        l.setLayer(layer.get());
        l.setBezierBaseZOrder(3);
        l.setBezierMinimumFriction(0.9f);
        l.setBezierMaximumRestitution(0.25f);
        l.setMinimumSpritePhysicsFriction(0.7f);
        l.setMinimumSpritePhysicsDensity(0.5f);
        l.setPhysicType(3);
        l.setPhysicFilterGroupIndex(-7);
    }

    // The level is 4000 by 1000 at the origin. Keys defaults to an empty array, and the node array
    // is moved into the dictionary.
    static Value level(Value::Array nodes, Value keys = Value::array()) {
        Value root = Value::dictionary();
        root.set("levelSize.x", Value(int64_t(0)));
        root.set("levelSize.y", Value(int64_t(0)));
        root.set("levelSize.width", Value(int64_t(4000)));
        root.set("levelSize.height", Value(int64_t(1000)));
        root.set("nodes", Value(std::move(nodes)));
        root.set("Keys", keys);
        return root;
    }

    static Value object(const std::string& name, int64_t x, int64_t y, int64_t w = 40, int64_t h = 40) {
        Value d = Value::dictionary();
        d.set("Type", "LandscapeNodeObject");
        d.set("Name", name);
        d.set("position.x", Value(x));
        d.set("position.y", Value(y));
        d.set("size.x", Value(w));
        d.set("size.y", Value(h));
        return d;
    }

    Ref<CCGLView> view;
    Ref<CCLayer> layer;
};

// An object node that records its hooks and can refuse retirement.
class RecordingNode : public GameEngineLandscapeGameObject {
public:
    static Ref<GameEngineLandscapeNode> make(const Value& d, GameEngineLandscape* l) {
        auto n = makeRef<RecordingNode>();
        if (!n->initWithDict(d, l)) return {};
        return n;
    }
    static void registerClass() {
        // Registers the class as an Object kind with the base game object's parameter list, so a
        // level node can name RecordingNode and be built by make.
        GameEngineLandscapeClasses::registerNodeClass({"RecordingNode", GameEngineLandscapeClasses::Kind::Object,
                                                       &RecordingNode::make,
                                                       &GameEngineLandscapeGameObject::objectParameters()});
    }
    void onCreate() override {
        // The C is added only after the base has created the object, while R below goes in before
        // the base removes it. The events string therefore brackets the base's own work.
        GameEngineLandscapeGameObject::onCreate();
        events += "C";
    }
    void onRemove() override {
        events += "R";
        GameEngineLandscapeGameObject::onRemove();
    }
    void onLandscapeReady() override { events += "Y"; }
    void onLandscapeReset() override { events += "S"; }
    void tick(double) override { ++ticks; }
    bool allowedToRemove() override { return allowRemove; }

    std::string events;
    int ticks = 0;
    bool allowRemove = true;
};
