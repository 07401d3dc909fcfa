// Darkness layer, shader programs, scrolling objects and the animation
// provider.
#include "GameEngineAnimationProvider.h"
#include "GameEngineDarknessLayer.h"
#include "GameEngineScrollingObjectManager.h"
#include "GameEngineShader.h"
#include "GameEngineSpriteSheet.h"
#include "GraphicsTestSupport.h"
#include "CCLayer.h"
#include "CCShaderCache.h"
#include "FileIO.h"
#include "Log.h"
#include "TestPaths.h"

namespace {

// Each test starts on fresh singletons under the iPhone 5 profile, whose 568 x 320 logical screen
// the expected numbers below are built from.
class EngineEffectsTest : public GraphicsGLTest {
protected:
    void SetUp() override {
        GraphicsGLTest::SetUp();
        // Must come after the base SetUp, since restartOn hands its view and bundle folder to the
        // director and the paths.
        restartOn("iphone5");
    }
    // The default sheet with these 8 x 8 white frames side by side.
    void writeDefaultSheet(const std::vector<std::string>& names) {
        std::vector<Frame> frames;
        // Frame i sits at column i % 16 and row i / 16 in 8-pixel cells, so the 128 x 64 image
        // holds up to 128 frames; the fifth name, index 4, lands at (32, 0).
        for (size_t i = 0; i < names.size(); ++i) frames.push_back({names[i], int(i % 16) * 8, int(i / 16) * 8, 8, 8});
        writeSheet(kGameEngineSpriteSheetDefault, 128, 64, frames, [](int, int) { return solid(255, 255, 255); });
    }
};

TEST_F(EngineEffectsTest, DarknessLayerScalesItsTextureAndLights) {
    // Zero and negative scales are both refused with exactly one log line each; the capture is
    // made per pass so the counts do not add up.
    for (float bad : {0.0f, -1.0f}) {
        LogCapture log;
        EXPECT_FALSE(GameEngineDarknessLayer::darknessLayerWithScale(bad));
        EXPECT_EQ(log.count("GameEngineDarknessLayer: scale"), 1u);
    }
    // The default sheet is loaded first, since the light below is made from its light.png frame.
    writeDefaultSheet({"light.png"});
    GameEngineSpriteSheet::defaultSpriteSheet();
    Ref<GameEngineDarknessLayer> dark = GameEngineDarknessLayer::darknessLayerWithScale(2);
    ASSERT_TRUE(dark);
    CCTexture2D* texture = dark->sprite()->texture();
    EXPECT_EQ(texture->contentSize(), CGSizeMake(289, 165));  // (568 + 10) / 2, (320 + 10) / 2
    // Centred on the 568 x 320 screen; scale 2 stretches the half-size texture back over it, 578 x
    // 330, a 5-point margin on each side.
    EXPECT_EQ(dark->sprite()->position(), CGPointMake(284, 160));
    EXPECT_FLOAT_EQ(dark->sprite()->scale(), 2);

    // No lights: darkness everywhere.
    dark->tick(0);
    const int w = int(texture->pixelsWide()), h = int(texture->pixelsHigh());
    std::vector<uint8_t> texels = readTexels(texture->name(), w, h);
    ASSERT_FALSE(texels.empty());
    // Texels are RGBA, row by row, so the alpha of (x, y) is byte 4 × (y × w + x) + 3.
    auto alphaAt = [&](int x, int y) { return texels[(size_t(y) * size_t(w) + size_t(x)) * 4 + 3]; };
    // With no lights every texel stays fully opaque.
    EXPECT_EQ(alphaAt(50, 110), 255);

    // A light of scale 1 is halved; its burn sprite erases the darkness at
    // (x / 2, (320 - y) / 2) of the texture.
    Ref<GameEngineDarknessLayerLight> light = GameEngineDarknessLayerLight::lightWithSprite("light.png");
    ASSERT_TRUE(light && light->spBurn());
    // At (100, 100) the formula gives texel (50, 110): 100 / 2 and (320 − 100) / 2.
    light->setPosition(CGPointMake(100, 100));
    dark->addChild(light);
    // The light's scale of 1 reads as 0.5 once added, matching the texture's half size.
    EXPECT_FLOAT_EQ(light->scaleX(), 0.5f);
    EXPECT_EQ(dark->lights()->count(), 1u);
    dark->tick(0);
    texels = readTexels(texture->name(), w, h);
    EXPECT_EQ(alphaAt(50, 110), 0) << "burnt";
    // A texel far from the light keeps full darkness.
    EXPECT_EQ(alphaAt(10, 10), 255);
    // Removing the child also drops it from the layer's light list.
    dark->removeChild(light, true);
    EXPECT_EQ(dark->lights()->count(), 0u);
    // A light whose frame is missing burns nothing and breaks nothing.
    Ref<GameEngineDarknessLayerLight> none = GameEngineDarknessLayerLight::lightWithSprite("nope.png");
    ASSERT_TRUE(none);
    dark->addChild(none);
    // No assertion follows: the tick completing is the check.
    dark->tick(0);
}

TEST_F(EngineEffectsTest, ShadersRegisterOnlyWhatBuildsAndRebuildFromTheirFiles) {
    // The bundle's own default vertex shader, beside the case's fragment files.
    std::optional<Bytes> vertex = readFileBytes(std::string(VM_TEST_BUNDLE) + "/default.vsh");
    ASSERT_TRUE(vertex) << "the bundle has the default vertex shader";
    writeText(bundle.file("default.vsh"), std::string(vertex->begin(), vertex->end()));
    writeText(bundle.file("red.fsh"), "void main() { gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0); }");
    // Not valid GLSL, so its program fails to compile.
    writeText(bundle.file("broken.fsh"), "void main() { this is not glsl }");

    GameEngineShader* red = GameEngineShader::shaderWithKey("red", "red.fsh");
    ASSERT_TRUE(red);
    // A second request with a registered key returns the same object and ignores the new file
    // names.
    EXPECT_EQ(red, GameEngineShader::shaderWithKey("red", "other.vsh", "other.fsh")) << "same key, same object";
    // Building also stores the program in the CCShaderCache under the same key.
    EXPECT_EQ(CCShaderCache::sharedShaderCache()->programForKey("red"), red->shaderProgram());

    {
        LogCapture log;
        // A compile failure and a missing file take the same path: null and one log line each, two
        // in all; neither reaches the cache or the registry, leaving only red registered.
        EXPECT_FALSE(GameEngineShader::shaderWithKey("broken", "broken.fsh"));
        EXPECT_FALSE(GameEngineShader::shaderWithKey("absent", "absent.fsh"));
        EXPECT_EQ(log.count("GameEngineShader: unable to build the program"), 2u);
        EXPECT_FALSE(CCShaderCache::sharedShaderCache()->programForKey("broken"));
        EXPECT_EQ(GameEngineShader::registeredCount(), 1u);
    }

    // A key the cache already knew: taken over, nothing to rebuild from.
    GameEngineShader* builtin = GameEngineShader::shaderWithKey(kCCShader_PositionTexture, "red.fsh");
    ASSERT_TRUE(builtin);
    // No file names are kept for an adopted key, which is why the reload below can only log it.
    EXPECT_EQ(builtin->vertexShader(), "");
    CCGLProgram* before = builtin->shaderProgram();

    // A rebuild that no longer compiles keeps the old program.
    writeText(bundle.file("red.fsh"), "void main() { nope }");
    CCGLProgram* redBefore = red->shaderProgram();
    LogCapture log;
    // Reloads every registered shader: the adopted key logs that it has no files, red logs its
    // failed rebuild, and both keep their program objects.
    GameEngineShader::reloadShaders();
    EXPECT_EQ(red->shaderProgram(), redBefore);
    EXPECT_EQ(builtin->shaderProgram(), before);
    EXPECT_EQ(log.count("GameEngineShader: 'ShaderPositionTexture' has no shader files to rebuild from"), 1u);
    EXPECT_EQ(log.count("GameEngineShader: unable to rebuild the program 'red'"), 1u);
    // A node drawn with the program: red while the old one stays.
    Ref<CCLayerColor> patch = CCLayerColor::layerWithColor(ccc4(0, 0, 255, 255), 20, 20);
    // The layer's own blue is overridden by the fragment shader, which paints solid red.
    patch->setShaderProgram(red->shaderProgram());
    clear();
    patch->visit();
    EXPECT_TRUE(near(pixel(10, 10), 255, 0, 0));
    // Fixed again: rebuilt inside the same object, so the cache and the node
    // holding it draw with the new program.
    writeText(bundle.file("red.fsh"), "void main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }");
    // The GL program name is noted to show that the reload relinks inside the same CCGLProgram
    // object rather than replacing it.
    const GLuint oldName = redBefore->program();
    red->reload();
    EXPECT_EQ(red->shaderProgram(), redBefore);
    // Same object, new GL program underneath.
    EXPECT_NE(redBefore->program(), oldName);
    EXPECT_EQ(CCShaderCache::sharedShaderCache()->programForKey("red"), redBefore);
    EXPECT_EQ(patch->shaderProgram(), redBefore);
    clear();
    patch->visit();
    // Green now, drawn by a node that was never handed the program again.
    EXPECT_TRUE(near(pixel(10, 10), 0, 255, 0));
}

// A manager over a pool that spawns its objects at x = 100 apart.
class TestScrollingManager : public GameEngineScrollingObjectManager {
public:
    explicit TestScrollingManager(int pool) : _pool(pool) {}
    // Fills the pool with _pool fresh objects; with 0 there is nothing to spawn.
    void populateObjects() override {
        for (int i = 0; i < _pool; ++i) _objects.push_back(GameEngineScrollingObject::scrollingObject());
    }
    void activateObject(GameEngineScrollingObject* o) override {
        // Each spawn goes at the current next, which then moves on by 100, so the first sits at x
        // 0 and the second at x 100.
        o->setWorldPos(CGPointMake(next, 0));
        o->activateWithFrameName(frame);
        next += 100;
    }
    // A distance of 0 makes a spawn due on every tick.
    void updateNextObjectDistance() override { _nextObjectDistance = 0; }
    // Public so a test can switch later spawns to a frame that is not on the sheet.
    std::string frame = "a1.png";
    double next = 0;

private:
    int _pool;
};

TEST_F(EngineEffectsTest, ScrollingObjectsSpawnOnePerTickFromThePool) {
    writeDefaultSheet({"a1.png", "a2.png", "a4.png"});
    GameEngineSpriteSheet::defaultSpriteSheet();

    // An empty pool: ticks spawn nothing and the rightmost x stays at the kNoObjectX sentinel.
    TestScrollingManager empty(0);
    empty.init();
    for (int i = 0; i < 3; ++i) empty.tick(1 / 60.0);
    EXPECT_EQ(empty.rightestObjectX(), GameEngineScrollingObjectManager::kNoObjectX);

    TestScrollingManager manager(10);
    manager.init();
    // Only a1.png and a2.png are taken; a4.png, beyond the missing a3.png, is left out.
    manager.addFrameNamesFromPattern("a%d.png");
    EXPECT_EQ(manager.frameNames(), (std::vector<std::string>{"a1.png", "a2.png"}));
    manager.tick(1 / 60.0);
    manager.tick(1 / 60.0);
    int active = 0;
    for (auto& o : manager.objects()) active += o->isActive();
    EXPECT_EQ(active, 2) << "one spawn per tick";
    // The second spawn sits at x 100 because next started at 0.
    EXPECT_FLOAT_EQ(manager.getRightestObjectX(), 100 + 4);  // x 100 plus half the 8-point frame
    // Sprites of spawned objects are placed in the default sheet's batch node.
    EXPECT_EQ(manager.objects()[0]->sprite()->parent(), GameEngineSpriteSheet::defaultSpriteSheet()->spriteBatchNode());

    // An unknown frame leaves the object inactive with no sprite.
    manager.frame = "nope.png";
    // The third spawn asks for the missing frame.
    manager.tick(1 / 60.0);
    EXPECT_FALSE(manager.objects()[2]->isActive());
    EXPECT_FALSE(manager.objects()[2]->sprite());

    // reset(false) deactivates every object and takes the first one's sprite out of the batch
    // node.
    manager.reset(false);
    for (auto& o : manager.objects()) EXPECT_FALSE(o->isActive());
    EXPECT_FALSE(manager.objects()[0]->sprite()->parent());
}

TEST_F(EngineEffectsTest, AnimationProviderPassesOverOneMissingNumber) {
    // walk skips 2 and 4 and the case expects 3 frames from it; run has 1 to 8 with no gap;
    // still.png is the fifth name, index 4.
    std::vector<std::string> names = {"walk0.png", "walk1.png", "walk3.png", "walk5.png", "still.png"};
    for (int i = 1; i <= 8; ++i) names.push_back("run" + std::to_string(i) + ".png");
    writeDefaultSheet(names);
    GameEngineSpriteSheet::defaultSpriteSheet();
    GameEngineAnimationProvider* provider = GameEngineAnimationProvider::Instance();
    struct Case {
        const char* name;
        size_t frames;
    };
    // An unknown name still gives an animation object, just with no frames.
    for (const Case& c : {Case{"run", 8}, Case{"walk", 3}, Case{"none", 0}}) {
        Ref<CCAnimation> animation = provider->getAnimation(c.name);
        ASSERT_TRUE(animation);
        EXPECT_EQ(animation->frames().size(), c.frames) << c.name;
    }
    EXPECT_FLOAT_EQ(provider->getAnimationWithDelay("run", 0.1f)->delayPerUnit(), 0.1f);
    // Index 4 in the 16-per-row grid gives x 32, y 0, size 8 x 8.
    EXPECT_EQ(provider->loadSingleFrame("still"), CGRectMake(32, 0, 8, 8));
    EXPECT_EQ(provider->loadSingleFrame("nothing"), CGRectZero);
    // getSprite takes the full frame name with .png, unlike loadSingleFrame.
    EXPECT_TRUE(provider->getSprite("still.png"));
}

}  // namespace
