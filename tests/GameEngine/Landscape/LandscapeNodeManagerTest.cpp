// The level loader and node manager: class choice, typed Keys, activation,
// retirement, reset, lookups and damaged level files.

#include <GLES2/gl2.h>

#include <cmath>

#include "CCDirector.h"
#include "CCDrawingPrimitives.h"

#include "GameEngineLandscapeCamera.h"
#include "GameEngineLandscapeSprite.h"
#include "GameEngineSpriteSheet.h"
#include "LandscapeTestSupport.h"
#include "GameEngineLandscapeLabel.h"
#include "GameEnginePhysicObject.h"
#include "GameEnginePhysicWorld.h"
#include "GameEnginePhysicShapeDefinitionStorage.h"

namespace {

// The race's step: 1/60 in single precision, widened.
constexpr double kStep = double(1.0f / 60.0f);

// Builds a "Keys" value in the form these tests use for nodes and levels alike: an array holding a
// single dictionary of the given name and value pairs.
Value keys(std::initializer_list<std::pair<const std::string, Value>> items) {
    return Value::array({Value::dictionary(items)});
}

}  // namespace

// Five dictionaries go in and two come out. A blank className falls back to the plain object
// class, and "Type" alone picks the camera class. An unknown Type, a registered class that is not
// a level-node class, and an image with no image are each refused and logged.
TEST_F(LandscapeTest, NodeClassesComeFromTypeOrClassNameAndOnlyFromLevelClasses) {
    LogCapture log;
    Value emptyClass = object("a", 0, 0);
    emptyClass.set("className", "");
    Value camera = object("cam", 0, 0);
    camera.set("Type", "LandscapeNodeCamera");
    Value unknownType = object("b", 0, 0);
    unknownType.set("Type", "LandscapeNodeNothing");
    Value engineClass = object("c", 0, 0);
    engineClass.set("className", "CCSprite");  // a registered class, but not a level-node class
    Value imageWithoutImage = object("d", 0, 0);
    imageWithoutImage.set("Type", "LandscapeNodeImage");
    auto l = loadLevel(level({emptyClass, camera, unknownType, engineClass, imageWithoutImage}));
    // The three refused entries leave no gap, so the camera, which is the second entry given, sits
    // at index 1.
    ASSERT_EQ(l->nodes().size(), 2u);
    EXPECT_EQ(l->nodes()[0]->className(), "GameEngineLandscapeGameObject");
    EXPECT_NE(dynamic_cast<GameEngineLandscapeCamera*>(l->nodes()[1].get()), nullptr);
    // An unknown Type resolves to no class name at all, so the message prints "(null)" rather than
    // the Type text.
    EXPECT_TRUE(log.contains("GameEngineLandscape: Unable to instance class (null)"));
    EXPECT_TRUE(log.contains("GameEngineLandscape: Unable to instance class CCSprite"));
    // The image dictionary does resolve to the image class, but the node cannot be made without an
    // "image" key, and the log names that class.
    EXPECT_TRUE(log.contains("GameEngineLandscape: Unable to instance class GameEngineLandscapeSprite"));
}

TEST_F(LandscapeTest, DeviceFlagsSkipNodesOnTheirLevelOnly) {
    // The default device is performance level 3.
    Value off5 = object("off5", 0, 0);
    off5.set("enableIPhone5", false);
    Value off4 = object("off4", 0, 0);
    off4.set("enableIPhone4", false);
    // On the default level-3 device only the iPhone 5 flag is read, so "off5" is dropped and
    // "off4" is kept despite its flag being false.
    auto l = loadLevel(level({off5, off4}));
    ASSERT_EQ(l->nodes().size(), 1u);
    EXPECT_EQ(l->nodes()[0]->name(), "off4");
}

TEST_F(LandscapeTest, KeysSetDeclaredParametersConvertingNumbersAndTexts) {
    Value n = object("n", 0, 0);
    // Only declared parameters are set. "unknownKey" is ignored, and "className" and "layer" here
    // change neither the node's class nor its layer (see the last two expectations).
    n.set("Keys", keys({{"manualCreate", true},
                        {"unknownKey", Value(int64_t(5))},
                        {"className", "Hacked"},
                        {"layer", Value(int64_t(1))},
                        // A text reads its leading number, a number sets a
                        // boolean, a boolean a number.
                        {"zOrder", "12"},
                        {"friction", " 0.5 "},
                        {"manual", Value(2.5)},
                        {"fixtureTag", true},
                        {"isSensor", "YES"},
                        {"opacity", Value(int64_t(77))},
                        // Other kinds are skipped: the defaults stay.
                        {"density", Value::array({Value(int64_t(3))})},
                        {"physicType", Value(Value::Data{1, 2})},
                        {"isDynamic", Value::dictionary({{"a", Value(true)}})}}));
    Value restituted = object("r", 0, 0);
    restituted.set("restitution", Value(0.3));
    // Keys are applied over the node's own keys: the plain 0.3 is replaced by the converted text,
    // which reads 0.
    restituted.set("Keys", keys({{"restitution", "no number"}}));
    auto l = loadLevel(level({n, restituted}));
    ASSERT_EQ(l->nodes().size(), 2u);
    auto* node = dynamic_cast<GameEngineLandscapeGameObject*>(l->nodes()[0].get());
    EXPECT_TRUE(node->manualCreate());
    EXPECT_EQ(node->opacity(), 77);
    EXPECT_EQ(node->zOrder(), 12);
    // " 0.5 " reads as 0.5, so spaces around the number do not stop the conversion.
    EXPECT_FLOAT_EQ(node->friction(), 0.5f);
    EXPECT_TRUE(node->manual());
    // The boolean true sets the numeric tag to 1, and 2.5 above sets the boolean "manual" to true.
    EXPECT_EQ(node->fixtureTag(), 1);
    EXPECT_TRUE(node->isSensor());
    // An array, raw data and a dictionary are not converted, so density, physicType and isDynamic
    // keep their defaults of 0, 0 and false.
    EXPECT_EQ(node->density(), 0);
    EXPECT_EQ(node->physicType(), 0);
    EXPECT_FALSE(node->isDynamic());
    EXPECT_EQ(node->className(), "GameEngineLandscapeGameObject");
    EXPECT_EQ(l->layer(), layer.get());
    // A text without a number reads 0, as the platform's reading gives it.
    EXPECT_EQ(l->nodes()[1]->restitution(), 0);
}

namespace {

// An object node that notes what the landscape holds when the node is made
// ready and what visibility the landscape gives it.
class ReadyProbe : public GameEngineLandscapeGameObject {
public:
    // Returns an empty Ref when initWithDict refuses the dictionary; otherwise the node is ready
    // for the loader.
    static Ref<GameEngineLandscapeNode> make(const Value& d, GameEngineLandscape* l) {
        auto n = makeRef<ReadyProbe>();
        if (!n->initWithDict(d, l)) return {};
        return n;
    }
    // Records bezierBaseZOrder at the moment readiness is signalled. The test expects 3 here even
    // though the level's Keys set 7, so those Keys are applied only after this callback.
    void onLandscapeReady() override { zOrderAtReady = landscape()->bezierBaseZOrder(); }
    // The base call comes first so the node still hides or shows as usual; the flag only records
    // the last value passed.
    void setVisible(bool v) override {
        GameEngineLandscapeGameObject::setVisible(v);
        shown = v;
    }
    // -1 stays only if onLandscapeReady never ran.
    int32_t zOrderAtReady = -1;
    // Starts true, so a false value can only come from the landscape calling setVisible.
    bool shown = true;
};

}  // namespace

// The level's own "Keys" set the landscape's properties by name, converting
// numbers and texts, once every node is made and ready.
TEST_F(LandscapeTest, LevelKeysSetTheLandscapesOwnProperties) {
    // Registration must happen before loadLevel so that "className": "ReadyProbe" resolves to this
    // class with the object parameter set.
    GameEngineLandscapeClasses::registerNodeClass({"ReadyProbe", GameEngineLandscapeClasses::Kind::Object,
                                                   &ReadyProbe::make,
                                                   &GameEngineLandscapeGameObject::objectParameters()});
    Value probe = object("probe", 0, 0);
    probe.set("className", "ReadyProbe");
    // A persistent node is active from its creation, which makes it the single active object
    // counted below and the node hidden when "visible" is 0.
    probe.set("persistant", true);
    auto l = loadLevel(level({probe}, keys({{"bezierBaseZOrder", Value(int64_t(7))},
                                            {"bezierMinimumFriction", Value(0.2)},
                                            {"bezierMaximumRestitution", "0.6"},
                                            {"minimumSpritePhysicsFriction", "0.4"},
                                            {"minimumSpritePhysicsDensity", Value(int64_t(2))},
                                            {"visible", Value(int64_t(0))},
                                            {"physicType", Value(int64_t(5))},
                                            {"physicFilterGroupIndex", "-3"},
                                            {"debugShowStatistics", true},
                                            // The landscape's own bookkeeping is not a level's to set.
                                            {"activeObjects", Value(int64_t(99))},
                                            {"filePath", "elsewhere"},
                                            {"noSuchProperty", Value(int64_t(1))}})));
    EXPECT_EQ(l->bezierBaseZOrder(), 7);
    EXPECT_FLOAT_EQ(l->bezierMinimumFriction(), 0.2f);
    EXPECT_FLOAT_EQ(l->bezierMaximumRestitution(), 0.6f);
    EXPECT_FLOAT_EQ(l->minimumSpritePhysicsFriction(), 0.4f);
    EXPECT_FLOAT_EQ(l->minimumSpritePhysicsDensity(), 2.0f);
    EXPECT_FALSE(l->visible());
    EXPECT_EQ(l->physicType(), 5);
    ASSERT_NE(l->physicObject(), nullptr);
    EXPECT_EQ(l->physicObject()->physicType(), 5) << "the anchor body takes the level's type";
    EXPECT_EQ(l->physicFilterGroupIndex(), -3);
    EXPECT_TRUE(l->debugShowStatistics());
    EXPECT_FALSE(l->debugShowBoundingBoxes());
    // "activeObjects" in the Keys is ignored; the 1 is the persistent probe.
    EXPECT_EQ(l->activeObjects(), 1);
    // "filePath" is not settable from the level either, so the path stays empty for data loaded
    // without one.
    EXPECT_EQ(l->filePath(), "");
    auto* node = dynamic_cast<ReadyProbe*>(l->getNodeWithName("probe"));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->zOrderAtReady, 3) << "a node made ready sees the race's value, not the level's";
    EXPECT_FALSE(node->shown) << "the active node is hidden with the landscape";
}

// A level that names no shape-definition file gets an empty storage of its
// own, never one shared with another level or kept from an earlier load.
TEST_F(LandscapeTest, ALevelWithoutShapeDefinitionsGetsAnEmptyStorageOfItsOwn) {
    LogCapture log;
    auto a = loadLevel(level({object("a", 0, 0)}));
    auto b = loadLevel(level({object("b", 0, 0)}));
    GameEnginePhysicShapeDefinitionStorage* first = a->physicShapeDefinitionStorage();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(b->physicShapeDefinitionStorage(), nullptr);
    // Each landscape holds its own storage object, even though both levels name no file.
    EXPECT_NE(first, b->physicShapeDefinitionStorage());
    EXPECT_TRUE(first->definitions().empty());
    EXPECT_EQ(first->getPhysicShapeDefinitionFor("anything.png"), nullptr);
    Value emptyName = level({});
    // Both a blank name and a number under this key count as naming no file, as the log check
    // after the loop shows.
    emptyName.set("physicShapeDefitionFile", "");
    Value notAName = level({});
    notAName.set("physicShapeDefitionFile", Value(int64_t(4)));
    for (const Value& root : {emptyName, notAName}) {
        // The same landscape is reloaded from new data; each load must replace the storage left by
        // the previous one.
        a->setData(*GameEngineDataFile::pack(root, DataFileType::Landscape));
        a->load();
        ASSERT_NE(a->physicShapeDefinitionStorage(), nullptr);
        EXPECT_NE(a->physicShapeDefinitionStorage(), first) << "a new load gets a new storage";
        EXPECT_TRUE(a->physicShapeDefinitionStorage()->definitions().empty());
        // Moves the baseline forward so that each pass compares against the storage from the load
        // just before it.
        first = a->physicShapeDefinitionStorage();
    }
    EXPECT_FALSE(log.contains("GameEnginePhysicShapeDefinitionStorage")) << "no file was looked for";
}

TEST_F(LandscapeTest, ObjectKeysAndBoxes) {
    // Level units are twice points: position (400, 200) and size 200 x 80 become (200, 100) and
    // 100 x 40 on the node.
    Value a = object("a", 400, 200, 200, 80);
    a.set("margin.left", Value(int64_t(40)));
    a.set("margin.bottom", Value(int64_t(40)));
    a.set("margin.right", Value(int64_t(40)));
    a.set("margin.top", Value(int64_t(40)));
    Value odd = object("odd", 101, -101);
    Value turned = object("turned", 0, 0, 200, 80);
    turned.set("rotation", Value(30.0));
    auto l = loadLevel(level({a, odd, turned}));
    GameEngineLandscapeNode* na = l->getNodeWithName("a");
    // With the anchor at the centre, the box is (200 - 50, 100 - 20, 100, 40) = (150, 80, 100,
    // 40).
    CGRect box = na->boundingBox();
    EXPECT_EQ(box.origin.x, 150);
    EXPECT_EQ(box.origin.y, 80);
    EXPECT_EQ(box.size.width, 100);
    EXPECT_EQ(box.size.height, 40);
    // A margin of 40 level units is 20 points on each side: (150 - 20, 80 - 20, 100 + 40, 40 + 40)
    // = (130, 60, 140, 80).
    CGRect vbox = na->virtualBoundingBox();
    EXPECT_EQ(vbox.origin.x, 130);
    EXPECT_EQ(vbox.origin.y, 60);
    EXPECT_EQ(vbox.size.width, 140);
    EXPECT_EQ(vbox.size.height, 80);
    // A margin change shows only after the next transform change.
    na->setMargin(CGRect{{0, 0}, {0, 0}});
    EXPECT_EQ(na->virtualBoundingBox().origin.x, 130);
    // Setting the same position is not a transform change, so the flag stays clear and the box
    // keeps the old margin.
    na->setPosition(na->position());
    EXPECT_FALSE(na->transformDirty());
    // A real move rebuilds the box with the zero margin: 201 - 50 = 151.
    na->setPosition({201, 100});
    EXPECT_EQ(na->virtualBoundingBox().origin.x, 151);

    GameEngineLandscapeNode* no = l->getNodeWithName("odd");
    // Halving truncates toward zero: 101 / 2 gives 50 and -101 / 2 gives -50, not -51.
    EXPECT_EQ(no->position().x, 50);
    EXPECT_EQ(no->position().y, -50);
    GameEngineLandscapeNode* nt = l->getNodeWithName("turned");
    // The level's rotation is stored with its sign flipped.
    EXPECT_FLOAT_EQ(nt->rotation(), -30.f);
    // The upright box of a 100 x 40 rectangle turned 30 degrees.
    const double w = 100 * std::cos(M_PI / 6) + 40 * std::sin(M_PI / 6);
    // About 86.60 + 20 = 106.60 points wide.
    EXPECT_NEAR(nt->boundingBox().size.width, w, 1e-3);
}

// The virtual bounding box drawn as four lines: the box (10.5, 10.5, 30, 20)
// grown by a margin of 2 to the left.
TEST_F(LandscapeTest, BoundingBoxDrawsAsFourLines) {
    // A scale factor of 1 makes points equal pixels, so glReadPixels can sample the line positions
    // directly.
    ccSharedScaleFactor = 1;
    CCDirector::sharedDirector()->setView(view);
    CCDirector::sharedDirector()->set2DProjection();
    glClearColor(0, 0, 0, 1);
    // A black clear means only drawn pixels read bright in the lit check.
    glClear(GL_COLOR_BUFFER_BIT);
    auto node = makeRef<GameEngineLandscapeGameObject>();
    node->setSize(CGSize{30, 20});
    // An origin x of 2 widens the box by 2 on the left only, so the left line moves from x 10.5 to
    // 8.5.
    node->setMargin(CGRect{{2, 0}, {0, 0}});
    node->setPosition(CGPoint{25.5, 20.5});
    ccDrawSetColor4B(255, 255, 255, 255);
    node->drawBoundingBox();
    // Samples one pixel and treats a red channel above 128 as part of the white line.
    auto lit = [](int x, int y) {
        uint8_t p[4] = {};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return p[0] > 128;
    };
    EXPECT_TRUE(lit(25, 10));  // bottom
    EXPECT_TRUE(lit(25, 30));  // top
    EXPECT_TRUE(lit(8, 20));   // left, moved out by the margin
    EXPECT_TRUE(lit(40, 20));  // right
    // x 10 is where the left line would sit without the margin; it must stay dark, as must the
    // interior and a point past the right edge.
    EXPECT_FALSE(lit(10, 20));
    EXPECT_FALSE(lit(25, 20));
    EXPECT_FALSE(lit(45, 20));
}

TEST_F(LandscapeTest, ActivationRetirementAndReset) {
    RecordingNode::registerClass();
    GameEngineCamera* camera = GameEngineCamera::Instance();
    camera->setPosition({0, 0});
    const CGRect view = camera->rect();
    ASSERT_GT(view.size.width, 100);
    // Takes x in points and doubles it into level units, since loading halves positions.
    auto rec = [](const std::string& name, int64_t xPoints) {
        Value d = object(name, xPoints * 2, 200);
        d.set("className", "RecordingNode");
        return d;
    };
    // Placed 500 points past the view's width: out of view, yet active because it is persistent.
    Value keeper = rec("keeper", int64_t(view.size.width) + 500);
    keeper.set("persistant", true);
    Value first = rec("dup", 100);
    // Two nodes share the name "dup"; a lookup by name returns the first one in level order.
    Value second = rec("dup", 200);
    // "far" starts 2000 points beyond the view and never comes into view during this test.
    auto l = loadLevel(level({first, second, rec("far", int64_t(view.size.width) + 2000), keeper}));
    ASSERT_EQ(l->nodes().size(), 4u);
    auto* a = dynamic_cast<RecordingNode*>(l->nodes()[0].get());
    auto* b = dynamic_cast<RecordingNode*>(l->nodes()[1].get());
    auto* far = dynamic_cast<RecordingNode*>(l->nodes()[2].get());
    auto* kept = dynamic_cast<RecordingNode*>(l->nodes()[3].get());
    EXPECT_EQ(l->getNodeWithName("dup"), a);
    EXPECT_EQ(l->getNodeArrayWithNodesOfClass("RecordingNode").size(), 4u);
    // The events recorded on "a" between its creation and the first tick.
    EXPECT_EQ(a->events, "YS");
    EXPECT_TRUE(kept->active());  // persistent: active from its creation

    // Activated and ticked in the same frame.
    l->tick(kStep);
    // A node that comes into view is made active and ticked in that same tick, so ticks is 1 and
    // not 0.
    EXPECT_TRUE(a->active());
    EXPECT_EQ(a->ticks, 1);
    EXPECT_FALSE(far->active());
    // Three active objects: the two "dup" nodes in view plus the persistent keeper.
    EXPECT_EQ(l->activeObjects(), 3);

    // Out of view: retired on the 30th frame outside.
    b->allowRemove = false;
    camera->setPosition({5000, 0});
    int frames = 0;
    // The bound of 100 keeps the loop finite if retirement never happens.
    while (a->active() && frames < 100) {
        l->tick(kStep);
        ++frames;
    }
    // 30 frames of 1/60 s each are half a second outside the view.
    EXPECT_EQ(frames, 30);
    EXPECT_TRUE(b->active());  // answers NO: stays
    EXPECT_EQ(a->events, "YSCR");

    // Time outside adds up over returns: 0.3 s out, back, then 0.2 s more.
    camera->setPosition({0, 0});
    l->tick(kStep);
    ASSERT_TRUE(a->active());
    camera->setPosition({5000, 0});
    for (int i = 0; i < 18; ++i) l->tick(kStep);
    camera->setPosition({0, 0});
    l->tick(kStep);
    camera->setPosition({5000, 0});
    frames = 0;
    while (a->active() && frames < 100) {
        l->tick(kStep);
        ++frames;
    }
    // The count continues across the return rather than restarting: 18 frames out earlier plus 12
    // now makes the same 30.
    EXPECT_EQ(frames, 12);

    // Reset: only the persistent node is active; the next tick brings back
    // those in view, each through remove, reset, create.
    camera->setPosition({0, 0});
    // One tick in view makes "a" active again, so reset has an active node to retire.
    l->tick(kStep);
    a->events.clear();
    // Moves "a" away so that reset can be seen restoring its level position, which is 200 / 2 =
    // 100.
    a->setPosition({999, 999});
    l->reset();
    // Reset retires "b" too, even though it refused removal during ticks; only the keeper remains
    // active.
    EXPECT_EQ(l->activeObjects(), 1);
    EXPECT_TRUE(kept->active());
    EXPECT_EQ(a->position().x, 100);  // back at its level position
    l->tick(kStep);
    EXPECT_TRUE(a->active());
    EXPECT_EQ(a->events, "RSC");
}

namespace {

// An image node whose body is a static box of its size (no image or shape
// definitions needed).
class BoxSpriteNode : public GameEngineLandscapeSprite {
public:
    // Returns an empty Ref when the dictionary is refused.
    static Ref<GameEngineLandscapeNode> make(const Value& d, GameEngineLandscape* l) {
        auto n = makeRef<BoxSpriteNode>();
        if (!n->initWithDict(d, l)) return {};
        return n;
    }
    static void registerClass() {
        GameEngineLandscapeClasses::registerNodeClass({"BoxSpriteNode", GameEngineLandscapeClasses::Kind::Sprite,
                                                       &BoxSpriteNode::make,
                                                       &GameEngineLandscapeSprite::spriteParameters()});
    }
    // The base onCreate runs first. A body is made only when physics is enabled, as a box whose
    // half extents are half the node's size, placed at the node's position.
    void onCreate() override {
        GameEngineLandscapeNode::onCreate();
        if (!_enablePhysics) return;
        _physicObject = GameEnginePhysicObject::objectWithDelegate(this);
        _physicObject->createBoxBody(GameEnginePhysicWorld::Instance(), _position, float(_size.width / 2),
                                     float(_size.height / 2), 0, 0, 0, true, false);
    }
};

// Level units again: (200, 200) with size 40 x 40 gives a 20-point box centred on (100, 100), i.e.
// (90, 90, 20, 20).
Value boxSprite(const std::string& name, int64_t x, int64_t y, bool physics) {
    Value d = Value::dictionary();
    d.set("Type", "LandscapeNodeImage");
    d.set("className", "BoxSpriteNode");
    d.set("Name", name);
    d.set("image", "box.png");
    d.set("position.x", Value(x));
    d.set("position.y", Value(y));
    d.set("size.width", Value(int64_t(40)));
    d.set("size.height", Value(int64_t(40)));
    d.set("scale.x", Value(1.0));
    d.set("scale.y", Value(1.0));
    d.set("anchorPoint.x", Value(0.5));
    d.set("anchorPoint.y", Value(0.5));
    d.set("enablePhysics", physics);
    return d;
}

}  // namespace

// Finding active nodes near a point: by kind and exact rotation (optionally
// without those with physics), by class and its subclasses, and the image
// nodes whose bodies hold the point.
TEST_F(LandscapeTest, ActiveNodesNearAPoint) {
    // Must be registered before loading so that "className": "BoxSpriteNode" resolves to it.
    BoxSpriteNode::registerClass();
    GameEngineCamera::Instance()->setPosition({0, 0});
    // "a": the box (150, 80, 100, 40); the two images: (90, 90, 20, 20).
    auto l = loadLevel(level({object("a", 400, 200, 200, 80), boxSprite("body", 200, 200, true),
                              boxSprite("plain", 200, 200, false), object("far", 40000, 200)}));
    ASSERT_EQ(l->nodes().size(), 4u);
    GameEngineLandscapeNode* a = l->getNodeWithName("a");
    GameEngineLandscapeNode* body = l->getNodeWithName("body");
    GameEngineLandscapeNode* plain = l->getNodeWithName("plain");
    // Before the first tick nothing is active, so even a point inside the box finds nothing.
    EXPECT_EQ(l->getActiveNodeAt({120, 100}, kLandscapeNodeTypeObject, 0, 50, false), nullptr);  // not active yet
    l->tick(kStep);
    // Every node but "far" comes into view on this tick.
    ASSERT_EQ(l->activeObjects(), 3);

    // 3 points left of "a": found within a tolerance of 5, not of 2.
    EXPECT_EQ(l->getActiveNodeAt({147, 100}, kLandscapeNodeTypeObject, 0, 5, false), a);
    EXPECT_EQ(l->getActiveNodeAt({147, 100}, kLandscapeNodeTypeObject, 0, 2, false), nullptr);
    // The rotation argument must match the node's exactly; 1 against 0 misses.
    EXPECT_EQ(l->getActiveNodeAt({160, 100}, kLandscapeNodeTypeObject, 1, 0, false), nullptr);  // rotation differs
    EXPECT_EQ(l->getActiveNodeAt({160, 100}, kLandscapeNodeTypeSprite, 0, 0, false), nullptr);  // kind differs
    // Both images cover (100, 100); "body" comes first in level order and is returned when physics
    // nodes are allowed.
    EXPECT_EQ(l->getActiveNodeAt({100, 100}, kLandscapeNodeTypeSprite, 0, 0, false), body);
    // With the last argument true, nodes with physics are skipped, so "plain" is found instead.
    EXPECT_EQ(l->getActiveNodeAt({100, 100}, kLandscapeNodeTypeSprite, 0, 0, true), plain);

    // Both images are returned in level order; "a" is not, since x = 100 lies left of its box,
    // which starts at 150.
    EXPECT_EQ(l->getActiveNodesAt<GameEngineLandscapeSprite>({100, 100}, 0),
              (std::vector<GameEngineLandscapeSprite*>{static_cast<GameEngineLandscapeSprite*>(body),
                                                       static_cast<GameEngineLandscapeSprite*>(plain)}));
    EXPECT_EQ(l->getActiveNodesAt<GameEngineLandscapeNode>({160, 100}, 0), std::vector<GameEngineLandscapeNode*>{a});
    EXPECT_TRUE(l->getActiveNodesAt<GameEngineLandscapeNode>({1000, 1000}, 10).empty());
    // Counts only active nodes of the class or its subclasses: "a" is active and "far" is not.
    EXPECT_EQ(l->getActiveNodesWithlass<GameEngineLandscapeGameObject>().size(), 1u);  // "far" is not active
    EXPECT_EQ(l->getActiveNodesWithlass<GameEngineLandscapeNode>().size(), 3u);
    EXPECT_TRUE(l->getActiveNodesWithlass<GameEngineLandscapeCamera>().empty());

    EXPECT_EQ(l->getActiveSpriteNodeWithPhysicsEnabled(), std::vector<GameEngineLandscapeNode*>{body});
    // (95, 105) lies inside the body's square from 90 to 110.
    EXPECT_EQ(l->getActiveSpriteNodeWithPhysicsEnabledAt({95, 105}), body);
    // One point past the right edge at 110.
    EXPECT_EQ(l->getActiveSpriteNodeWithPhysicsEnabledAt({111, 100}), nullptr);  // outside the body
    l->reset();
    // Reset retires the image along with its body, leaving no active physics images.
    EXPECT_TRUE(l->getActiveSpriteNodeWithPhysicsEnabled().empty());
}

TEST_F(LandscapeTest, SpriteSheetIndexOutOfBoundsLogsAndUsesSheetZero) {
    LogCapture log;
    auto l = GameEngineLandscape::landscape();
    // With no sheets at all, an index returns null.
    EXPECT_EQ(l->spriteSheetForIndex(3), nullptr);
    auto sheet = makeRef<GameEngineSpriteSheet>();
    l->spriteSheets().push_back(sheet);
    // An out-of-range index falls back to sheet 0 and logs the index.
    EXPECT_EQ(l->spriteSheetForIndex(3), sheet.get());
    EXPECT_TRUE(log.contains("Sprite sheet index 3 out of bound"));
}

TEST_F(LandscapeTest, ImageAndTextKeys) {
    Value img = Value::dictionary();
    img.set("Type", "LandscapeNodeImage");
    img.set("image", "Rocks/rock1-hd.png");
    img.set("position.x", Value(int64_t(301)));
    img.set("size.width", Value(int64_t(99)));
    img.set("isDynamic", true);
    img.set("density", Value(0.2));
    Value text = Value::dictionary();
    text.set("Type", "LandscapeNodeText");
    text.set("fontPath", "fonts/Arial20-hd.fnt");
    text.set("text", "Go\\nNow");
    text.set("color", "FF8000");
    auto l = loadLevel(level({img, text}));
    ASSERT_EQ(l->nodes().size(), 2u);
    auto* s = dynamic_cast<GameEngineLandscapeSprite*>(l->nodes()[0].get());
    ASSERT_NE(s, nullptr);
    // The directory becomes the sheet name, and the "-hd" suffix is dropped from the file name.
    EXPECT_EQ(s->path(), "rock1.png");
    EXPECT_EQ(s->spriteSheetName(), "Rocks");
    // 301 / 2 and 99 / 2 truncate to 150 and 49.
    EXPECT_EQ(s->position().x, 150);
    EXPECT_EQ(s->size().width, 49);
    EXPECT_EQ(s->anchorPoint().x, 0);  // no anchor keys: (0, 0)
    EXPECT_EQ(s->scale().x, 0);
    // The image reads a density of 0.5 instead of the 0.2 given, and a friction of 0.7 although
    // none was given.
    EXPECT_FLOAT_EQ(s->density(), 0.5f);
    EXPECT_FLOAT_EQ(s->friction(), 0.7f);
    auto* t = dynamic_cast<GameEngineLandscapeLabel*>(l->nodes()[1].get());
    ASSERT_NE(t, nullptr);
    // The two-character escape in the level text becomes a real newline.
    EXPECT_EQ(t->text(), "Go\nNow");
    // The font path is cut the same way as the image path: directory and "-hd" removed.
    EXPECT_EQ(t->path(), "Arial20.fnt");
    const ccColor3B c = t->color();
    EXPECT_EQ(int(c.r), 255);
    EXPECT_EQ(int(c.g), 128);
    EXPECT_EQ(int(c.b), 0);
    // A leading "#" is not accepted, and the result is black.
    const ccColor3B hash = GameEngineLandscapeLabel::colorFromHexRGB("#FF8000");
    EXPECT_EQ(int(hash.r) + int(hash.g) + int(hash.b), 0);
    // A "0x" prefix is accepted and the trailing letters are ignored, giving (0, 255, 127).
    const ccColor3B prefixed = GameEngineLandscapeLabel::colorFromHexRGB("0x00FF7Fzz");
    EXPECT_EQ(int(prefixed.g), 255);
    EXPECT_EQ(int(prefixed.b), 127);
}

TEST_F(LandscapeTest, DamagedAndHostileLevelFilesBuildNothingBadAndSayWhy) {
    Value good = level({object("a", 0, 0)});
    Bytes packed = *GameEngineDataFile::pack(good, DataFileType::Landscape);
    // Keeps the first half of the packed bytes.
    Bytes truncated(packed.begin(), packed.begin() + long(packed.size() / 2));
    Bytes flipped = packed;
    // Alters every seventh byte from offset 10 onward.
    for (size_t i = 10; i < flipped.size(); i += 7) flipped[i] ^= 0x5A;
    // A level whose root is an array instead of a dictionary.
    Value notDict = Value::array({Value(int64_t(1))});
    Value hostile = level({});
    {
        // NaN and huge numbers, wrong types, a million points, bad nodes.
        Value n = object("nan", 0, 0);
        n.set("position.x", Value(std::nan("")));
        n.set("size.x", Value(1e300));
        n.set("margin.left", Value(-1e308));
        Value shape = Value::dictionary();
        shape.set("Type", "LandscapeNodeBezierCurve");
        shape.set("segments", Value(int64_t(1000000)));
        Value pts = Value::array();
        for (int i = 0; i < 3; ++i) {
            Value p = Value::dictionary();
            p.set("mainPoint.x", Value(int64_t(i * 100)));
            pts.push(p);
        }
        shape.set("Points", pts);
        Value manyPoints = Value::dictionary();
        manyPoints.set("Type", "LandscapeNodeBezierCurve");
        manyPoints.set("segments", Value(int64_t(8)));
        Value many = Value::array();
        // 125000 empty points at 8 segments each would give 1,000,000 outline points, past the
        // 65536 named in the expected log line.
        for (int i = 0; i < 1000000 / 8; ++i) many.push(Value::dictionary());
        manyPoints.set("Points", many);
        Value negative = Value::dictionary();
        negative.set("Type", "LandscapeNodeBezierCurve");
        negative.set("segments", Value(int64_t(-40)));
        negative.set("Points", pts);
        negative.set("frame0.textureHeight", Value(int64_t(-2000000000)));
        // Six entries, two of which are not dictionaries at all; the case below expects two nodes
        // to survive.
        hostile.set("nodes", Value::array({n, shape, manyPoints, negative, Value("not a dict"), Value(int64_t(3))}));
        hostile.set("Keys", Value("not an array"));
        hostile.set("levelSize.x", Value("text"));
    }
    struct Case {
        const char* name;
        Bytes bytes;
        const char* logLine;
        size_t nodes;
    };
    // Each case gives its input, a line the log must contain, and the number of nodes expected
    // after loading.
    const Case cases[] = {
        {"empty", Bytes(), "GameEngineLandscape: Invalid level", 0},
        {"truncated", truncated, "GameEngineLandscape: Invalid level", 0},
        {"bit-flipped", flipped, "GameEngineLandscape: Invalid level", 0},
        {"not a dictionary", *GameEngineDataFile::pack(notDict, DataFileType::Landscape),
         "GameEngineLandscape: Invalid level", 0},
        {"hostile", *GameEngineDataFile::pack(hostile, DataFileType::Landscape), "more than 65536 outline points",
         2},
    };
    for (const Case& c : cases) {
        LogCapture log;
        auto l = GameEngineLandscape::landscape();
        configure(*l);
        l->setFilePath(c.name);
        // Empty bytes mean loading by name from a level file that does not exist, so the log names
        // "noSuchLevel".
        if (c.bytes.empty()) {
            l->setFilePath("noSuchLevel");
        } else {
            l->setData(c.bytes);
        }
        // Load, tick and reset all run on each damaged landscape, so every step must cope with
        // whatever survived loading.
        l->load();
        l->tick(kStep);
        l->reset();
        EXPECT_EQ(l->nodes().size(), c.nodes) << c.name;
        if (c.bytes.empty())
            EXPECT_TRUE(log.contains("GameEngineLandscape: Unable to load level 'noSuchLevel'")) << c.name;
        else
            EXPECT_TRUE(log.contains(c.logLine)) << c.name;
    }
}
