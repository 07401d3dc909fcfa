#include <algorithm>
#include <cstring>

#include "CCTextureCache.h"
#include "GameEngineBackground.h"
#include "GameEngineCamera.h"
#include "GameEngineDevice.h"
#include "GraphicsTestSupport.h"
#include "Log.h"
#include "TestPaths.h"

namespace {

// A 64 x 64 pixel sheet: "sky" is the top 16 rows (blue), "hills" the bottom
// 32 (green), rows 16-31 red. Content scale 2 on a retina phone, as the game.
class BackgroundTest : public GraphicsGLTest {
protected:
    void SetUp() override {
        GraphicsGLTest::SetUp();
        useDevice("iphone5", 2);
        writeSheet("bgSheet", 64, 64, {{"sky.png", 0, 0, 64, 16}, {"hills.png", 0, 32, 64, 32}}, [](int, int y) {
            return y < 16 ? solid(0, 0, 255) : y < 32 ? solid(255, 0, 0) : solid(0, 255, 0);
        });
    }
    void useDevice(const std::string& name, float contentScale) {
        restartOn(name);
        ccSharedScaleFactor = contentScale;
        CCFileUtils::sharedFileUtils()->purgeCachedEntries();
    }
    // A phone without retina display at content scale 1.
    void useNonRetinaPhone() {
        const DeviceProfile phone{"t", "iPhone2,1", false, {480, 320}, 1.0, {480, 320}};
        Singletons::resetAll();
        DeviceProfile::setCurrent(phone);
        AppPaths::setBundleDirectory(bundle.path());
        ccSharedScaleFactor = 1;
        CCDirector::sharedDirector()->setView(view);
        CCDirector::sharedDirector()->set2DProjection();
    }
    Value layer(const char* frame, Value::Dictionary extra = {}) {
        Value d(std::move(extra));
        d.set("FrameName", frame);
        return d;
    }
    // A background file with one "default" configuration.
    void writeBackground(const std::string& file, Value::Array layers, Value::Dictionary config = {}) {
        Value c(std::move(config));
        c.set("DeviceTypes", "default");
        if (!c.contains("spriteSheetName")) c.set("spriteSheetName", "bgSheet");
        c.set("Layers", Value(std::move(layers)));
        writePlist(file, Value::dictionary({{"DeviceConfigurations", Value::array({c})}}));
    }
};

TEST_F(BackgroundTest, StripGeometryFollowsCameraOffsetAndDrift) {
    writeBackground("bg.plist", {layer("sky.png"), layer("nope.png"), layer("hills.png", {{"Position", "{10, 4}"}})});
    Ref<GameEngineBackground> bg = GameEngineBackground::backgroundFromFile("bg.plist");
    ASSERT_TRUE(bg);
    ASSERT_EQ(bg->layerCount(), 2u) << "the unknown frame is skipped and the next takes its index";
    GameEngineBackgroundLayerInfo* hills = bg->layerAt(1);
    EXPECT_EQ(hills->arrayStartIndex(), 6);
    EXPECT_EQ(hills->retinaFactor(), 2);
    EXPECT_EQ(hills->cameraScaleFactor(), CGPointMake(0.4, 0.4)) << "default 0.2 x retinaFactor";
    EXPECT_EQ(hills->sizeInSheetPX(), CGSizeMake(64, 32));
    EXPECT_EQ(hills->originInTexturePX(), CGPointMake(0, 0));
    EXPECT_EQ(bg->layerAt(0)->originInTexturePX(), CGPointMake(0, 48));
    EXPECT_FLOAT_EQ(hills->spriteWidthPX(), 568 * 2);

    struct Case {
        CGPoint camera;
        float height;  // visible height in texture pixels
        float left;    // u at the left edge
    };
    const Case cases[] = {
        {{0, 0}, 32, 1.0f},              // whole frame, u from 1
        {{0, 50}, 12, 1.0f},             // camera up 50: 20 px scrolled away
        {{0, 100}, -1, 1.0f},            // more than the frame: clamped at -1
        {{0, -20}, 40, 1.0f},            // below the origin: taller than the frame
        {{40, 0}, 32, 1.0f - 16 / 64.0f}  // right 40 points: 16 texture pixels
    };
    for (const Case& c : cases) {
        GameEngineCamera::Instance()->setPosition(c.camera);
        bg->visit();
        const GLFloatPoint* v = bg->spriteCoords() + 6;
        const GLFloatPoint* t = bg->textureCoords() + 6;
        EXPECT_FLOAT_EQ(v[2].x, 10);
        EXPECT_FLOAT_EQ(v[2].y, 4);
        EXPECT_FLOAT_EQ(v[0].y, 4 + c.height / 2) << c.camera.y;
        EXPECT_FLOAT_EQ(v[1].x, 10 + 568);
        EXPECT_FLOAT_EQ(t[0].x, c.left) << c.camera.x;
        EXPECT_FLOAT_EQ(t[1].x, c.left - 1136 / 64.0f);
        EXPECT_FLOAT_EQ(t[0].y, 1 - 32 / 64.0f) << "the frame's top";
    }

    // Drift: one camera point per drawn frame, times the scale factor.
    writeBackground("drift.plist", {layer("sky.png", {{"autoScrollSpeed", "{1, 0}"}, {"offset", "{5, 0}"}})});
    Ref<GameEngineBackground> drift = GameEngineBackground::backgroundFromFile("drift.plist");
    GameEngineCamera::Instance()->setPosition(CGPointZero);
    for (int i = 0; i < 3; ++i) drift->visit();
    EXPECT_EQ(drift->layerAt(0)->autoScrollOffset(), CGPointMake(3, 0));
    EXPECT_FLOAT_EQ(drift->textureCoords()[0].x, 1 - (3 * 0.4f + 10) / 64);
    drift->setVisible(false);
    drift->visit();
    EXPECT_EQ(drift->layerAt(0)->autoScrollOffset(), CGPointMake(3, 0)) << "hidden: no drift";
}

TEST_F(BackgroundTest, PositionIsHalvedOnANonRetinaPhone) {
    useNonRetinaPhone();
    writeBackground("bg.plist", {layer("hills.png", {{"Position", "{100, 40}"}})});
    Ref<GameEngineBackground> bg = GameEngineBackground::backgroundFromFile("bg.plist");
    ASSERT_TRUE(bg);
    ASSERT_FALSE(GameEngineDevice::Instance()->isRetinaDevice());
    EXPECT_EQ(bg->layerAt(0)->position(), CGPointMake(50, 20));
    EXPECT_EQ(bg->layerAt(0)->cameraScaleFactor(), CGPointMake(0.2, 0.2));
}

TEST_F(BackgroundTest, ClearColourFollowsTheFileWhileInAScene) {
    struct Case {
        Value color;
        bool defined;
        ccColor4B expected;
    };
    const Case cases[] = {
        {"10, 20, 30, 255", true, {10, 20, 30, 255}},
        {" 300 ,0,0, 255", true, {44, 0, 0, 255}},
        {"-1,0,0,0", true, {255, 0, 0, 0}},
        {"1,2,3", false, {255, 255, 255, 255}},
        {Value(42), false, {0, 0, 0, 0}},  // wrong type: as absent
    };
    for (const Case& c : cases) {
        writeBackground("bg.plist", {layer("sky.png")}, {{"backgroundColor", c.color}});
        Ref<GameEngineBackground> bg = GameEngineBackground::backgroundFromFile("bg.plist");
        ASSERT_TRUE(bg);
        EXPECT_EQ(bg->backgroundColorDefined(), c.defined);
        EXPECT_EQ(bg->backgroundColor(), c.expected);
        Ref<CCNode> scene = CCNode::node();
        scene->addChild(bg, -9);
        EXPECT_EQ(GameEngineDevice::Instance()->backgroundColor(), (c.defined ? c.expected : ccColor4B{0, 0, 0, 0}));
        scene->removeChild(bg, true);
        EXPECT_EQ(GameEngineDevice::Instance()->backgroundColor(), (ccColor4B{0, 0, 0, 0}));
    }
}

TEST_F(BackgroundTest, BadFilesAndValuesFallBackSafely) {
    ASSERT_TRUE(writeSolidPNG(bundle.file("npot.png"), 48, 32, 1, 2, 3, 255));
    writeFrameList("npot", {{"npot.png", 0, 0, 48, 16}});
    writeText(bundle.file("garbage.plist"), "not a plist");
    writeBackground("npot.plist", {layer("npot.png")}, {{"spriteSheetName", "npot"}});
    writeBackground("types.plist",
                    {layer("sky.png", {{"cameraScaleFactor", "{0.5 0.1}"}, {"Position", Value(7)}}), Value("no dict"),
                     Value::dictionary({{"FrameName", Value(3)}})},
                    {{"scale", "big"}});
    Value::Array many;
    for (int i = 0; i < 70; ++i) many.push_back(layer("sky.png"));
    writeBackground("many.plist", many);
    writePlist("nodefault.plist",
               Value::dictionary({{"DeviceConfigurations",
                                   Value::array({Value::dictionary({{"DeviceTypes", "ipad"},
                                                                    {"spriteSheetName", "bgSheet"},
                                                                    {"Layers", Value::array({layer("sky.png")})}})})}}));
    struct Case {
        const char* file;
        bool made;
        size_t layers;
        const char* line;
    };
    const Case cases[] = {
        {"missing.plist", false, 0, "GameEngineBackground: invalid background file missing.plist"},
        {"garbage.plist", false, 0, "GameEngineBackground: invalid background file garbage.plist"},
        {"npot.plist", true, 0, "GameEngineBackground: sprite sheet npot is 48 x 32 pixels, not a power of two"},
        {"types.plist", true, 1, nullptr},
        {"many.plist", true, 70, nullptr},
        {"nodefault.plist", true, 0, nullptr},
    };
    for (const Case& c : cases) {
        LogCapture log;
        Ref<GameEngineBackground> bg = GameEngineBackground::backgroundFromFile(c.file);
        EXPECT_EQ(bool(bg), c.made) << c.file;
        if (c.line) {
            EXPECT_EQ(log.count(c.line), 1u) << c.file << testing::PrintToString(log.lines());
        }
        if (!bg) continue;
        EXPECT_EQ(bg->layerCount(), c.layers) << c.file;
        EXPECT_EQ(bg->scale(), 1.0f);
        Ref<CCNode> root = CCNode::node();
        root->addChild(bg);
        root->visit();  // draws nothing or its strips, without tripping anything
    }
    Ref<GameEngineBackground> typed = GameEngineBackground::backgroundFromFile("types.plist");
    EXPECT_EQ(typed->layerAt(0)->cameraScaleFactor(), CGPointMake(0.4, 0.4)) << "a bad point string is the default";
    EXPECT_EQ(typed->layerAt(0)->position(), CGPointZero);
}

TEST_F(BackgroundTest, DrawsAllStripsInOneCallAndFreesItsArt) {
    useNonRetinaPhone();  // window pixels = points = texture pixels
    writeBackground("bg.plist", {layer("hills.png"), layer("sky.png", {{"Position", "{0, 40}"}})});
    Ref<GameEngineBackground> bg = GameEngineBackground::backgroundFromFile("bg.plist");
    ASSERT_TRUE(bg);
    Ref<CCNode> root = CCNode::node();
    root->addChild(bg);
    clear();
    const unsigned before = ccDrawCallCount;
    root->visit();
    EXPECT_EQ(ccDrawCallCount - before, 1u);
    // The hills band from y 0 to 32, the sky band over it from 20 (the
    // position is halved on this phone) to 36.
    EXPECT_TRUE(near(pixel(10, 8), 0, 255, 0)) << "hills";
    EXPECT_TRUE(near(pixel(10, 30), 0, 0, 255)) << "sky";
    EXPECT_TRUE(near(pixel(10, 40), 0, 0, 0)) << "above the strips";
    bg->setOpacity(0);
    clear();
    root->visit();
    EXPECT_TRUE(near(pixel(10, 8), 0, 0, 0)) << "opacity 0";

    root->removeChild(bg, true);
    CCTexture2D* texture = bg->texture();
    ASSERT_TRUE(texture);
    bg = nullptr;
    EXPECT_FALSE(CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName("sky.png"));
    EXPECT_FALSE(CCTextureCache::sharedTextureCache()->textureForKey(AppPaths::bundlePath("bgSheet.png")));
}

// The game's blue race background over a window the size of the game's,
// drawn whole and trimmed to the non-empty parts of its strips: the pixels
// must agree. Every view crosses the repeat seam (a strip spans 1136 texel
// columns of a 1024 wide sheet); camera heights make strips taller and
// shorter than their frames. Trimmed parts interpolate texture coordinates
// from their own corners, which can round the sampling position a hair
// differently from the whole strip: at most 1 per channel then.
TEST_F(BackgroundTest, TrimmedStripsDrawWhatWholeStripsDraw) {
    // One view at a time.
    Singletons::resetAll();
    view = nullptr;
    view = CCGLView::viewWithFrame(CGRectMake(0, 0, 1136, 640), kEAGLColorFormatRGBA8);
    ASSERT_TRUE(view);
    struct Case {
        bool retina;
        CGPoint camera;
        float scale;
        uint8_t opacity;
        bool cut;  // false: every strip samples below its frame and is drawn whole
    };
    const Case cases[] = {
        {true, {0, 0}, 1, 255, true},
        {true, {1234.5f, 40}, 1, 255, true},
        {true, {-777.25f, -30}, 1, 255, false},  // strips taller than their frames
        {true, {40000, 400}, 1, 255, true},       // far along; the near strips scrolled down
        {true, {2048.75f, 120}, 0.8f, 160, true},  // scaled and see-through
        {true, {5000, 10}, 1.5f, 255, true},
        {false, {0, 0}, 1, 255, true},  // the non-retina sheet
        {false, {3210.5f, 60}, 1, 200, true},
    };
    std::vector<uint8_t> whole(1136 * 640 * 4), trimmed(whole.size());
    bool retina = false;
    Ref<GameEngineBackground> bg;
    Ref<CCNode> root = CCNode::node();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "camera " << c.camera.x << ", " << c.camera.y << " scale " << c.scale
                                        << (c.retina ? " retina" : " non-retina"));
        if (!bg || c.retina != retina) {
            if (bg) root->removeChild(bg, true);
            bg = nullptr;
            CCSpriteFrameCache::purgeSharedSpriteFrameCache();
            CCTextureCache::purgeSharedTextureCache();
            if (c.retina)
                useDevice("iphone5", 2);
            else
                useNonRetinaPhone();
            AppPaths::setBundleDirectory(VM_TEST_BUNDLE);
            CCFileUtils::sharedFileUtils()->purgeCachedEntries();
            retina = c.retina;
            bg = GameEngineBackground::backgroundFromFile("backgroundBlue.plist");
            ASSERT_TRUE(bg);
            ASSERT_EQ(bg->layerCount(), 4u);
            ASSERT_TRUE(bg->hasCoverage());
            root->addChild(bg);
        }
        GameEngineCamera::Instance()->setPosition(c.camera);
        bg->setScale(c.scale);
        bg->setOpacity(c.opacity);
        auto render = [&](bool trim, std::vector<uint8_t>& out) {
            // The clouds drift on every draw: both ways start from the same drift.
            for (size_t i = 0; i < bg->layerCount(); ++i) bg->layerAt(i)->setAutoScrollOffset(CGPointMake(7, 0));
            bg->setTrimsEmptyParts(trim);
            clear(0.2f, 0.4f, 0.6f);
            root->visit();
            glReadPixels(0, 0, 1136, 640, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
            return bg->drawnVertexCount();
        };
        EXPECT_EQ(render(false, whole), 24u);
        const size_t vertices = render(true, trimmed);
        if (c.cut)
            EXPECT_GT(vertices, 24u) << "the strips are cut into parts";
        else
            EXPECT_EQ(vertices, 24u);

        size_t differing = 0, drawn = 0;
        int largest = 0;
        for (size_t i = 0; i < whole.size(); i += 4) {
            int d = 0;
            for (size_t k = 0; k < 4; ++k) d = std::max(d, std::abs(int(whole[i + k]) - int(trimmed[i + k])));
            largest = std::max(largest, d);
            differing += d > 0;
            drawn += whole[i] != 51 || whole[i + 1] != 102 || whole[i + 2] != 153;
        }
        EXPECT_LE(largest, 1) << differing << " pixels differ";
        EXPECT_GT(drawn, 5000u) << "the background is in the window";
    }
}

// Area of the parts handed to the last draw, in square points.
float drawnArea(const GameEngineBackground& bg) {
    float area = 0;
    const GLFloatPoint* v = bg.drawnPositions();
    for (size_t i = 0; i + 6 <= bg.drawnVertexCount(); i += 6) area += (v[i + 1].x - v[i].x) * (v[i].y - v[i + 2].y);
    return area;
}

// Earlier layers leave out the rows that opaque rows of later layers cover:
// the window must come out byte for byte the same as when every part is
// drawn. Two sheets: the game's blue background (clouds, far hills, green
// hills, trees with ground), and a small one whose near layer has a sharp,
// jagged opaque body under a see-through fringe over a far layer of noise,
// scrolled at other rates so the near layer's edge crosses the far parts
// anywhere, across the repeat seam, scaled, and see-through (nothing left
// out then).
TEST_F(BackgroundTest, LeavingOutCoveredRowsChangesNoPixel) {
    Singletons::resetAll();
    view = nullptr;
    view = CCGLView::viewWithFrame(CGRectMake(0, 0, 1136, 640), kEAGLColorFormatRGBA8);
    ASSERT_TRUE(view);
    useDevice("iphone5", 2);
    auto noise = [](int x, int y) { return uint8_t((x * 73856093u ^ y * 19349663u) >> 7); };
    writeSheet("jagged", 256, 256, {{"far.png", 0, 0, 256, 128}, {"near.png", 0, 128, 256, 128}},
               [&](int x, int y) -> std::array<uint8_t, 4> {
                   if (y < 128) {  // far: empty sky, then noise, some of it see-through
                       if (y < 30) return solid(0, 0, 0, 0);
                       return solid(noise(x, y), uint8_t(y * 2), uint8_t(x), (x / 8) % 5 == 0 ? 140 : 255);
                   }
                   const int body = 128 + 30 + (x * 7) % 50;  // sawtooth top of the opaque body
                   if (y < body - 5) return solid(0, 0, 0, 0);
                   if (y < body) return solid(60, 120, 30, 100);  // premultiplied see-through fringe
                   return solid(uint8_t(x), noise(x, y), 200);
               });
    writeBackground("jaggedBg.plist", {layer("far.png", {{"cameraScaleFactor", "{0.13, 0.05}"}, {"Position", "{0, 12}"}}),
                                     layer("near.png", {{"cameraScaleFactor", "{0.31, 0.11}"}})},
                    {{"spriteSheetName", "jagged"}});

    struct Case {
        const char* file;
        CGPoint camera;
        float scale;
        uint8_t opacity;
        enum { No, May, Must } leavesOut;  // whether area is left out
    };
    const Case cases[] = {
        {"jaggedBg.plist", {0, 0}, 1, 255, Case::Must},
        {"jaggedBg.plist", {123.37f, 20.5f}, 1, 255, Case::Must},
        {"jaggedBg.plist", {-1999.91f, 51.25f}, 1, 255, Case::Must},
        {"jaggedBg.plist", {777.77f, 30}, 0.7f, 255, Case::Must},
        {"jaggedBg.plist", {4321.1f, 13.3f}, 1.6f, 255, Case::Must},
        {"jaggedBg.plist", {123.37f, 20.5f}, 1, 254, Case::No},
        {"backgroundBlue.plist", {0, 0}, 1, 255, Case::May},
        {"backgroundBlue.plist", {1234.5f, 40}, 1, 255, Case::May},
        {"backgroundBlue.plist", {40000, 400}, 1, 255, Case::May},
        {"backgroundBlue.plist", {2048.75f, 120}, 0.8f, 255, Case::May},
        {"backgroundBlue.plist", {5000, 10}, 1.5f, 255, Case::May},
        {"backgroundBlue.plist", {2048.75f, 120}, 1, 160, Case::No},
    };
    std::vector<uint8_t> all(1136 * 640 * 4), leftOut(all.size());
    std::string loaded;
    Ref<GameEngineBackground> bg;
    Ref<CCNode> root = CCNode::node();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.file << " camera " << c.camera.x << ", " << c.camera.y << " scale "
                                        << c.scale << " opacity " << int(c.opacity));
        if (loaded != c.file) {
            if (bg) root->removeChild(bg, true);
            bg = nullptr;
            AppPaths::setBundleDirectory(std::string(c.file) == "jaggedBg.plist" ? bundle.path() : VM_TEST_BUNDLE);
            CCFileUtils::sharedFileUtils()->purgeCachedEntries();
            bg = GameEngineBackground::backgroundFromFile(c.file);
            ASSERT_TRUE(bg);
            ASSERT_GE(bg->layerCount(), 2u);
            ASSERT_TRUE(bg->hasCoverage());
            root->addChild(bg);
            loaded = c.file;
        }
        GameEngineCamera::Instance()->setPosition(c.camera);
        bg->setScale(c.scale);
        bg->setOpacity(c.opacity);
        auto render = [&](bool leave, std::vector<uint8_t>& out) {
            for (size_t i = 0; i < bg->layerCount(); ++i) bg->layerAt(i)->setAutoScrollOffset(CGPointMake(7, 0));
            bg->setLeavesOutCovered(leave);
            clear(0.2f, 0.4f, 0.6f);
            root->visit();
            glReadPixels(0, 0, 1136, 640, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
            return drawnArea(*bg);
        };
        const float whole = render(false, all);
        const float left = render(true, leftOut);
        if (c.leavesOut == Case::Must) EXPECT_LT(left, whole - 100) << "rows under opaque layers are left out";
        if (c.leavesOut == Case::May) EXPECT_LE(left, whole);
        if (c.leavesOut == Case::No) EXPECT_EQ(left, whole) << "nothing is opaque below full opacity";
        size_t differing = 0;
        for (size_t i = 0; i < all.size(); i += 4) differing += std::memcmp(&all[i], &leftOut[i], 4) != 0;
        EXPECT_EQ(differing, 0u);
    }
}

}  // namespace
