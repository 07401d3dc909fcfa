// The model and shape compilers: the shipped sources build, bad sources fail
// at their line, and the output loads into the physics world.

#include <gtest/gtest.h>

#include <functional>

#include "GameEngineDataFile.h"
#include "GameEnginePhysicModel.h"
#include "GameEnginePhysicShapeDefinitionStorage.h"
#include "GameEnginePhysicWorld.h"
#include "PropertyList.h"
#include "SourceCompilers.h"
#include "SourceReader.h"
#include "TestPaths.h"
#include "TestSupport.h"

namespace {

// Writes the text to bad.EXT in a fresh temporary directory and compiles it alone. On a
// CompileError the message is cut to start at "bad.", so the temporary path drops out. Success
// returns "(compiled)", which matches no expected prefix.
std::string compileError(const std::string& kind, const std::string& text, const std::string& ext) {
    TempDir dir;
    const std::string path = dir.file("bad." + ext);
    writeText(path, text);
    try {
        compileSources(kind, {path});
    } catch (const CompileError& e) {
        const std::string what = e.what();
        // Report relative to the file, as "bad.ext:LINE: message".
        return what.substr(what.find("bad."));
    }
    return "(compiled)";
}

// Declares three named parts together with the members they fill. The test below expects all three
// to be set after initWithData, with the fixture a circle and the joint a gear.
class DevJoints : public GameEnginePhysicModel {
public:
    DevJoints() {
        declarePart("bdPendulum", &bdPendulum);
        declarePart("tyre", &tyre);
        declarePart("jtGear", &jtGear);
    }
    Ref<GameEnginePhysicModelBody> bdPendulum;
    Ref<GameEnginePhysicModelFixture> tyre;
    Ref<GameEnginePhysicModelJoint> jtGear;
};

TEST(ModelCompiler, DevJointsBuildsNineJointsAndBindsItsParts) {
    const std::string source = std::string(VM_TEST_CONTENT) + "/models/devJoints.mdl";
    // Compiling the same source twice must give identical bytes, and the bytes must unpack as the
    // Model data-file type.
    const Bytes bytes = compileSources("model", {source});
    EXPECT_EQ(bytes, compileSources("model", {source}));  // same source, same bytes
    std::optional<Value> root = GameEngineDataFile::unpack(bytes, DataFileType::Model);
    ASSERT_TRUE(root);
    for (const Value& b : (*root)["body"].asArray()) EXPECT_TRUE(b.contains("awake"));
    EXPECT_EQ((*root)["image"].size(), 4u);
    root->erase("image");  // sprites need the GL view; the bodies do not
    // Sets gravity to 0, -50 and 3 steps per tick. After 180 ticks of kFixedStep every body
    // position must still be finite, so the jointed bodies never reach an infinite or NaN
    // position.
    auto world = GameEnginePhysicWorld::worldWithGravity(CGPoint{0, -50});
    world->setStepsPerTick(3);
    auto model = makeRef<DevJoints>();
    model->setWorld(world);
    ASSERT_TRUE(model->initWithData(*root));
    ASSERT_EQ(model->joints().size(), 9u);
    EXPECT_EQ(world->world()->GetJointCount(), 9);
    for (const auto& j : model->joints()) EXPECT_NE(j->joint(), nullptr) << j->name();
    ASSERT_TRUE(model->bdPendulum && model->tyre && model->jtGear);
    EXPECT_EQ(model->tyre->fixture()->GetType(), b2Shape::e_circle);
    EXPECT_EQ(model->jtGear->joint()->GetType(), e_gearJoint);
    for (int i = 0; i < 180; ++i) world->tick(GameEnginePhysicWorld::kFixedStep);
    for (const auto& b : model->bodies()) EXPECT_TRUE(std::isfinite(b->body()->GetPosition().x));
    // Once the test's reference to the model is released, the world must hold no bodies.
    model = nullptr;
    EXPECT_EQ(world->world()->GetBodyCount(), 0);
}

// No point string in the compiled shapes may contain a decimal point, so every coordinate is a
// whole pixel. Loading into the storage halves the values, so crate.png's third point (31, 30) is
// held in the file as twice those numbers.
TEST(ShapeCompiler, LevelShapesInWholePixels) {
    const std::string source = std::string(VM_CONTENT_DIR) + "/shapes/levelShapes.shapes";
    const Bytes bytes = compileSources("shapes", {source});
    std::optional<Value> root = PropertyList::parse(bytes);
    ASSERT_TRUE(root);
    for (const Value& image : (*root)["images"].asArray())
        for (const Value& shape : image["shapes"].asArray())
            for (const Value& p : shape["points"].asArray()) EXPECT_EQ(p.asString().find('.'), std::string::npos);
    GameEnginePhysicShapeDefinitionStorage storage;
    storage.loadFromValue(*root);
    GameEnginePhysicShapeDefinition* crate = storage.getPhysicShapeDefinitionFor("crate.png");
    ASSERT_NE(crate, nullptr);
    ASSERT_EQ(crate->shapes().size(), 1u);
    EXPECT_EQ(crate->shapes()[0]->points()[2], (CGPoint{31, 30}));  // halved back to points
}

// Each case is matched as a prefix of the error. The cases ending at "bad.shapes:4: " and
// "bad.mdl:2: " check only the line, for the colour key and for a body type of floating. Polygons
// must be convex and have 3 to 8 points. The gear case fails at its joints line because w is a
// weld, and the unknown top-level key spring is reported at its own line.
TEST(ModelShapeCompilers, BadSourcesFailAtTheirLine) {
    struct Case {
        const char* kind;
        const char* ext;
        const char* text;
        const char* error;
    } cases[] = {
        {"shapes", "shapes", "image \"a.png\" {\n  polygon p {\n    points 0 0  4 0  2 1  4 4  0 4\n  }\n}\n",
         "bad.shapes:3: unusable polygon: not convex"},
        {"shapes", "shapes",
         "image \"a.png\" {\n  polygon {\n    points 0 0  1 0  2 0.1  3 0.3  4 1  4 2  3 3  1 3  0 2\n  }\n}\n",
         "bad.shapes:3: a polygon has 3 to 8 points, not 9"},
        {"shapes", "shapes", "image \"a.png\" {\n  circle {\n    radius 2\n    colour red\n  }\n}\n",
         "bad.shapes:4: "},
        {"model", "mdl", "body a {\n  fixture {\n    polygon 0 0  1 0  0.5 0.1  1 1  0 1\n  }\n}\n",
         "bad.mdl:3: unusable polygon: not convex"},
        {"model", "mdl", "body a {\n}\njoint j weld {\n  bodies a b\n}\n", "bad.mdl:4: unknown body \"b\""},
        {"model", "mdl", "body a {\n}\nbody b {\n}\njoint w weld {\n  bodies a b\n}\njoint g gear {\n  bodies a b\n  joints w w\n}\n",
         "bad.mdl:10: a gear couples revolute or prismatic joints"},
        {"model", "mdl", "body a {\n}\nbody b {\n}\njoint p pulley {\n  bodies a b\n  ratio 0\n}\n",
         "bad.mdl:7: ratio must not be 0"},
        {"model", "mdl", "body a {\n  type floating\n}\n", "bad.mdl:2: "},
        {"model", "mdl", "body a {\n}\nspring s {\n}\n", "bad.mdl:3: unknown key \"spring\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string error = compileError(c.kind, c.text, c.ext);
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
}

}  // namespace
