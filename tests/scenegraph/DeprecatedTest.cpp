// The previous version's method names: each reaches the current method (or
// is refused with its assertion).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "CCActionAnimate.h"
#include "CCActionGrid3D.h"
#include "CCActionTiledGrid.h"
#include "CCActionInterval.h"
#include "CCActionManager.h"
#include "CCAnimation.h"
#include "CCDirector.h"
#include "CCLabelTTF.h"
#include "CCLayer.h"
#include "CCMenuItem.h"
#include "CCRenderTexture.h"
#include "CCScheduler.h"
#include "CCSprite.h"
#include "CCSpriteBatchNode.h"
#include "CCSpriteFrame.h"
#include "CCSpriteFrameCache.h"
#include "CCTouchDispatcher.h"
#include "SceneTestSupport.h"
#include "Support/CCArray.h"
#include "Support/CCFileUtils.h"
#include "Support/CCImage.h"
#include "TestSupport.h"
#include "TextureTestSupport.h"

namespace {

// Counts scheduler callbacks; every scheduling test below registers kTick on one of these.
class Ticker : public Object {
public:
    void tick(double) { ++ticks; }
    int ticks = 0;
};
const SEL_SCHEDULE kTick = schedule_selector(Ticker::tick);

// The old shared* accessors must return the very objects the director holds, not separate
// instances.
TEST(DeprecatedNames, SharedObjectsAreTheDirectors) {
    CCDirector* d = CCDirector::sharedDirector();
    EXPECT_EQ(CCScheduler::sharedScheduler(), d->scheduler());
    EXPECT_EQ(CCActionManager::sharedManager(), d->actionManager());
    EXPECT_EQ(CCTouchDispatcher::sharedDispatcher(), d->touchDispatcher());
    EXPECT_TRUE(CCScheduler::sharedScheduler());
    EXPECT_TRUE(CCActionManager::sharedManager());
}

// The old order (paused, repeat, delay) runs exactly like the new order
// (repeat, delay, paused) with the same values.
TEST(DeprecatedNames, OldSchedulingOrderMatchesTheNewOne) {
    for (bool paused : {true, false}) {
        SCOPED_TRACE(paused ? "paused" : "running");
        // The director's: a timer that has run its course cancels itself there.
        CCScheduler* scheduler = CCScheduler::sharedScheduler();
        auto oldWay = makeRef<Ticker>(), newWay = makeRef<Ticker>();
        // Old argument order: interval 0.5, paused, repeat 3, delay 0.25. The next line passes the
        // same values in the new order.
        scheduler->scheduleSelector(kTick, oldWay, 0.5, paused, 3u, 0.25);
        scheduler->scheduleSelector(kTick, newWay, 0.5, 3u, 0.25, paused);
        EXPECT_EQ(scheduler->isTargetPaused(oldWay), paused);
        EXPECT_EQ(scheduler->isTargetPaused(newWay), paused);
        // Both targets are resumed so their ticks can be compared; the pause flag is checked only
        // through isTargetPaused.
        scheduler->resumeTarget(oldWay);
        scheduler->resumeTarget(newWay);
        std::vector<int> oldTicks, newTicks;
        // Twelve steps of 0.25 s cover 3 s, more than the 0.25 s delay plus four calls 0.5 s
        // apart.
        for (int i = 0; i < 12; ++i) {
            scheduler->update(0.25);
            oldTicks.push_back(oldWay->ticks);
            newTicks.push_back(newWay->ticks);
        }
        EXPECT_EQ(oldTicks, newTicks);
        EXPECT_EQ(oldWay->ticks, 4) << "repeat 3: four calls";
        // Clears the shared scheduler so these targets do not keep ticking in later tests.
        scheduler->unscheduleAll();
    }
}

TEST(DeprecatedNames, OldUnschedulingNames) {
    struct Case {
        const char* name;
        std::function<void(CCScheduler*, Object*)> call;
    } cases[] = {
        {"unscheduleAllSelectorsForTarget", [](CCScheduler* s, Object* t) { s->unscheduleAllSelectorsForTarget(t); }},
        {"unscheduleAllSelectorsWithMinPriority",
         [](CCScheduler* s, Object*) { s->unscheduleAllSelectorsWithMinPriority(kCCPrioritySystem); }},
        {"unscheduleAllSelectors", [](CCScheduler* s, Object*) { s->unscheduleAllSelectors(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own scheduler, so removing every selector leaves the director's
        // scheduler alone.
        auto scheduler = makeRef<CCScheduler>();
        auto target = makeRef<Ticker>();
        // An interval of 0 lets the target tick on the updates that follow, which the ASSERT_GT
        // below requires before any unscheduling.
        scheduler->scheduleSelector(kTick, target, 0, false);
        scheduler->update(0.1);
        scheduler->update(0.1);
        const int ticks = target->ticks;
        ASSERT_GT(ticks, 0);
        // Each old call must stop the target: two more updates leave the tick count where it was.
        c.call(scheduler, target);
        scheduler->update(0.1);
        scheduler->update(0.1);
        EXPECT_EQ(target->ticks, ticks);
    }
}

TEST(DeprecatedNames, FlagsOfDirectorNodeAndLayer) {
    CCDirector* d = CCDirector::sharedDirector();
    Ref<CCNode> node = CCNode::node();
    Ref<CCLayer> layer = CCLayer::node();
    struct Case {
        const char* name;
        std::function<void(bool)> set;
        std::function<bool()> current;  // the new name's reading
        std::function<bool()> old;       // the old reading, where there is one
    } cases[] = {
        {"setDisplayFPS", [&](bool v) { d->setDisplayFPS(v); }, [&] { return d->displayStats(); }, nullptr},
        {"getIsPaused", [&](bool v) { v ? d->pause() : d->resume(); }, [&] { return d->isPaused(); },
         [&] { return d->getIsPaused(); }},
        {"setIsRelativeAnchorPoint", [&](bool v) { node->setIsRelativeAnchorPoint(v); },
         [&] { return !node->ignoreAnchorPointForPosition(); }, [&] { return node->isRelativeAnchorPoint(); }},
        {"setIsTouchEnabled", [&](bool v) { layer->setIsTouchEnabled(v); }, [&] { return layer->isTouchEnabled(); },
         nullptr},
        {"setIsAccelerometerEnabled", [&](bool v) { layer->setIsAccelerometerEnabled(v); },
         [&] { return layer->isAccelerometerEnabled(); }, nullptr},
    };
    for (const Case& c : cases) {
        // true, false, true checks that each setter switches both ways and not only away from its
        // default.
        for (bool v : {true, false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << " " << v);
            c.set(v);
            EXPECT_EQ(c.current(), v);
            if (c.old) {
                EXPECT_EQ(c.old(), v);
            }
        }
    }
    // Relative is the inverse of ignoring the anchor point.
    node->setIsRelativeAnchorPoint(true);
    EXPECT_FALSE(node->ignoreAnchorPointForPosition());
    // The getIsPaused case ended on pause(), so the shared director is resumed for the tests that
    // follow.
    d->resume();
}

TEST(DeprecatedNames, RefusedNames) {
    Ref<CCMenuItem> item = CCMenuItem::node();
    struct Case {
        std::function<void()> call;
        const char* message;
    } cases[] = {
        {[&] { (void)item->rect(); }, "Use CCMenuItem # activeArea instead"},
        {[&] { item->setRect(CGRectMake(0, 0, 1, 1)); }, "Use CCMenuItem # setActiveArea instead"},
        {[] { makeRef<CCRenderTexture>()->getUIImageAsDataFromBuffer(0); }, "NOT IMPLEMENTED IN V2.0"},
        {[] { CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithDictionaryTextureFile(Value(), "a.png"); },
         "unimplemented. Use addSpriteFramesWithFile:textureFile: instead"},
    };
    for (const Case& c : cases) {
        // Each old name must raise AssertionError; reaching the next line means it returned
        // instead.
        try {
            c.call();
            ADD_FAILURE() << "no assertion for " << c.message;
        } catch (const AssertionError& e) {
            EXPECT_EQ(e.message(), c.message);
            // The file check ties each refusal to the scenegraph/ccDeprecated source.
            EXPECT_NE(e.file().find("scenegraph/ccDeprecated"), std::string::npos) << e.file();
        }
    }
}

// Grid actions made through their old names: effect parameters first, then
// the grid size and the duration.
TEST(DeprecatedNames, GridActionsTakeTheGridAndDurationLast) {
    const CGSize grid = CGSizeMake(4, 3);
    struct Case {
        const char* name;
        Ref<CCGridAction> action;
        CGSize grid;
    } cases[] = {
        {"grid", CCGridAction::actionWithSize(grid, 2.5), grid},
        {"waves3D", CCWaves3D::actionWithWaves(5, 20, grid, 2.5), grid},
        {"lens", CCLens3D::actionWithPosition(CGPointMake(1, 2), 30, grid, 2.5), grid},
        {"ripple", CCRipple3D::actionWithPosition(CGPointMake(1, 2), 30, 4, 20, grid, 2.5), grid},
        {"shaky", CCShaky3D::actionWithRange(3, true, grid, 2.5), grid},
        {"liquid", CCLiquid::actionWithWaves(5, 20, grid, 2.5), grid},
        {"waves", CCWaves::actionWithWaves(5, 20, true, false, grid, 2.5), grid},
        {"twirl", CCTwirl::actionWithPosition(CGPointMake(1, 2), 2, 1, grid, 2.5), grid},
        {"shakyTiles", CCShakyTiles3D::actionWithRange(3, true, grid, 2.5), grid},
        {"shattered", CCShatteredTiles3D::actionWithRange(3, true, grid, 2.5), grid},
        {"shuffle", CCShuffleTiles::actionWithSeed(7, grid, 2.5), grid},
        {"turnOff", CCTurnOffTiles::actionWithSeed(7, grid, 2.5), grid},
        {"wavesTiles", CCWavesTiles3D::actionWithWaves(5, 20, grid, 2.5), grid},
        {"jumpTiles", CCJumpTiles3D::actionWithJumps(2, 20, grid, 2.5), grid},
        {"splitRows", CCSplitRows::actionWithRows(6, 2.5), CGSizeMake(1, 6)},
        {"splitCols", CCSplitCols::actionWithCols(6, 2.5), CGSizeMake(6, 1)},
    };
    // Every factory takes the duration 2.5 last; the split actions build their grid from the
    // count, 6 rows giving 1 x 6 and 6 columns giving 6 x 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.action);
        EXPECT_DOUBLE_EQ(c.action->duration(), 2.5);
        EXPECT_EQ(c.action->gridSize(), c.grid);
    }
    // Spot checks that parameters land in the right fields: 20 is the amplitude and not the wave
    // count 5, and (1, 2) is the position.
    EXPECT_FLOAT_EQ(CCWaves3D::actionWithWaves(5, 20, grid, 2.5)->amplitude(), 20);
    EXPECT_EQ(CCLens3D::actionWithPosition(CGPointMake(1, 2), 30, grid, 2.5)->position(), CGPointMake(1, 2));

    // A negative count reaches the new form sign-extended.
    struct WavesProbe : CCWaves3D {
        // Exposes the protected wave count, which is held as a 64-bit unsigned value.
        uint64_t waves() const { return _waves; }
    };
    auto probe = makeRef<WavesProbe>();
    // The -1 passed to the old initialiser arrives sign-extended, as UINT64_MAX.
    ASSERT_TRUE(probe->initWithWaves(-1, 20, grid, 2.5));
    EXPECT_EQ(probe->waves(), UINT64_MAX);
    EXPECT_EQ(probe->gridSize(), grid);

    // The flip copies itself through the old initialiser, which keeps its
    // one-tile check.
    Ref<CCFlipX3D> flip = CCFlipX3D::actionWithDuration(1);
    // copy() goes through the old size initialiser with a 1 x 1 grid, which passes its check,
    // while a 4 x 3 grid makes it throw CCException.
    EXPECT_EQ(static_cast<CCGridAction*>(flip->copy().get())->gridSize(), CGSizeMake(1, 1));
    EXPECT_THROW(makeRef<CCFlipX3D>()->initWithSize(grid, 1), CCException);
}

TEST(DeprecatedNames, SequenceAndSpawnFromArrays) {
    Ref<CCArray> actions = CCArray::arrayWithNSArray(
        {Ref<Object>(CCDelayTime::actionWithDuration(1)), Ref<Object>(CCDelayTime::actionWithDuration(2))});
    // A sequence runs its actions one after the other, 1 + 2 = 3; a spawn runs them together, so
    // it lasts as long as the longer one, 2.
    EXPECT_DOUBLE_EQ(CCSequence::actionsWithArray(actions)->duration(), 3);
    EXPECT_DOUBLE_EQ(CCSpawn::actionsWithArray(actions)->duration(), 2);
}

class DeprecatedGLTest : public TextureGLTest {
protected:
    // Writes a solid 16 x 8 PNG into the test's temp directory and loads it through the shared
    // texture cache.
    Ref<CCTexture2D> texture(const std::string& name) {
        const std::string png = dir.file(name);
        EXPECT_TRUE(writeSolidPNG(png, 16, 8, 10, 20, 30, 255));
        return CCTextureCache::sharedTextureCache()->addImage(png);
    }
    // Holds the PNG files on disk for the lifetime of the fixture.
    TempDir dir;
};

TEST_F(DeprecatedGLTest, DirectorViewAndSpritesOfBatchNodes) {
    CCDirector* d = CCDirector::sharedDirector();
    // setOpenGLView is the old setter; the new getter and the old getter must both report the view
    // it was given.
    d->setOpenGLView(view);
    EXPECT_EQ(d->view(), view.get());
    EXPECT_EQ(d->openGLView(), view.get());

    Ref<CCTexture2D> tex = texture("sheet.png");
    ASSERT_TRUE(tex);
    Ref<CCSpriteBatchNode> batch = CCSpriteBatchNode::batchNodeWithTexture(tex);
    // A 4 x 3 rect at (2, 1) inside the 16 x 8 sheet; its origin x and width are checked on both
    // sprites.
    const CGRect rect = CGRectMake(2, 1, 4, 3);
    Ref<CCSprite> made = CCSprite::spriteWithBatchNode(batch, rect);
    auto inited = makeRef<CCSprite>();
    ASSERT_TRUE(inited->initWithBatchNode(batch, rect));
    // The factory and the initialiser must give the same texture, batch node and rect.
    for (CCSprite* s : {made.get(), inited.get()}) {
        ASSERT_TRUE(s);
        EXPECT_EQ(s->texture(), tex.get());
        EXPECT_EQ(s->batchNode(), batch.get());
        EXPECT_EQ(s->textureRect().origin.x, 2);
        EXPECT_EQ(s->textureRect().size.width, 4);
        // displayFrame, the old name, must describe a frame of the same height as displayedFrame.
        EXPECT_EQ(s->displayedFrame()->rect().size.height, s->displayFrame()->rect().size.height);
    }
}

// An animation of 4 frames with its own delay of 0.1 s.
TEST_F(DeprecatedGLTest, AnimationsAndAnimateActions) {
    Ref<CCTexture2D> tex = texture("frames.png");
    CCAnimation::SpriteFrames frames;
    for (int i = 0; i < 3; ++i) frames.push_back(CCSpriteFrame::frameWithTexture(tex, CGRectMake(i * 4, 0, 4, 8)));
    // Three frames at 0.1 s each; a fourth is added right after, giving 4.
    Ref<CCAnimation> animation = CCAnimation::animationWithFrames(frames, 0.1f);
    ASSERT_TRUE(animation);
    animation->addFrame(CCSpriteFrame::frameWithTexture(tex, CGRectMake(12, 0, 4, 8)));
    ASSERT_EQ(animation->frames().size(), 4u);
    EXPECT_FLOAT_EQ(animation->delayPerUnit(), 0.1f);
    auto inited = makeRef<CCAnimation>();
    // initWithFrames takes no delay; its 3 frames plus the one added by texture also make 4.
    ASSERT_TRUE(inited->initWithFrames(frames));
    inited->addFrameWithTexture(tex, CGRectMake(0, 0, 2, 2));
    EXPECT_EQ(inited->frames().size(), 4u);

    // actionWithDuration 2.0 spreads over 4 frames as 2.0 / 4 = 0.5 per frame, and
    // initWithDuration 1.0 as 0.25; the forms without a duration keep 0.1.
    struct Case {
        const char* name;
        std::function<Ref<CCAnimate>()> make;
        float delay;  // of the animation the action plays
        bool restore;
    } cases[] = {
        {"actionWithAnimation:restoreOriginalFrame:",
         [&] { return CCAnimate::actionWithAnimation(animation, true); }, 0.1f, true},
        {"actionWithDuration:animation:restoreOriginalFrame:",
         [&] { return CCAnimate::actionWithDuration(2.0, animation, true); }, 0.5f, true},
        {"initWithAnimation:restoreOriginalFrame:",
         [&] {
             auto a = makeRef<CCAnimate>();
             EXPECT_TRUE(a->initWithAnimation(animation, false));
             return a;
         },
         0.1f, false},
        {"initWithDuration:animation:restoreOriginalFrame:",
         [&] {
             auto a = makeRef<CCAnimate>();
             EXPECT_TRUE(a->initWithDuration(1.0, animation, true));
             return a;
         },
         0.25f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<CCAnimate> action = c.make();
        ASSERT_TRUE(action);
        ASSERT_NE(action->animation(), animation.get()) << "plays a copy";
        EXPECT_FLOAT_EQ(action->animation()->delayPerUnit(), c.delay);
        EXPECT_EQ(action->animation()->restoreOriginalFrame(), c.restore);
        // duration = delay x 4 frames, e.g. 0.1 x 4 = 0.4 for the forms without a duration.
        EXPECT_NEAR(action->duration(), c.delay * 4, 1e-6);
    }
    // The given animation keeps its own settings.
    EXPECT_FLOAT_EQ(animation->delayPerUnit(), 0.1f);
    // Still false: the restore flag that several cases set to true went only into the copies.
    EXPECT_FALSE(animation->restoreOriginalFrame());

    // Without frames there is nothing to spread a duration over: the delay
    // stays, and the action's duration stays (next to) zero, not NaN.
    Ref<CCAnimation> empty = CCAnimation::animationWithFrames({}, 0.1f);
    Ref<CCAnimate> action = CCAnimate::actionWithDuration(2.0, empty, false);
    ASSERT_TRUE(action);
    EXPECT_FLOAT_EQ(action->animation()->delayPerUnit(), 0.1f);
    EXPECT_LT(action->duration(), 1e-6);
}

// The old text forms put the box and the alignment before the font; they
// make the same label as the current form.
// Every old "From" factory and initialiser makes the item its "With" name makes.
TEST_F(DeprecatedGLTest, MenuItemsFromTheirOldNames) {
    int calls = 0;
    CCMenuItemBlock block = [&](CCMenuItem*) { ++calls; };
    auto node = [] { return CCNode::node(); };
    const std::string png = dir.file("look.png");
    ASSERT_TRUE(writeSolidPNG(png, 16, 8, 10, 20, 30, 255));
    auto sprite = [] { return makeRef<CCMenuItemSprite>(); };
    auto image = [] { return makeRef<CCMenuItemImage>(); };
    // Both are declared as CCMenuItemSprite; the image item is cast back so its own initialiser
    // can be called.
    Ref<CCMenuItemSprite> initedSprite = sprite(), initedImage = image();
    ASSERT_TRUE(initedSprite->initFromNormalSprite(node(), node(), node(), block));
    ASSERT_TRUE(static_cast<CCMenuItemImage*>(initedImage.get())->initFromNormalImage(png, png, png, block));
    struct Case {
        const char* name;
        Ref<CCMenuItemSprite> item;
        bool hasDisabled;
    } cases[] = {
        {"sprite", CCMenuItemSprite::itemFromNormalSprite(node(), node()), false},
        {"sprite block", CCMenuItemSprite::itemFromNormalSprite(node(), node(), block), false},
        {"sprite disabled block", CCMenuItemSprite::itemFromNormalSprite(node(), node(), node(), block), true},
        {"sprite init", initedSprite, true},
        {"image", CCMenuItemImage::itemFromNormalImage(png, png), false},
        {"image block", CCMenuItemImage::itemFromNormalImage(png, png, block), false},
        {"image disabled block", CCMenuItemImage::itemFromNormalImage(png, png, png, block), true},
        {"image init", initedImage, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.item);
        EXPECT_NE(c.item->normalImage(), nullptr);
        EXPECT_NE(c.item->selectedImage(), nullptr);
        EXPECT_EQ(c.item->disabledImage() != nullptr, c.hasDisabled);
        // activate is called on all eight items, but only the six made with a block count;
        // "sprite" and "image" have none.
        c.item->activate();
    }
    EXPECT_EQ(calls, 6) << "the items made with a block call it";

    calls = 0;
    Ref<CCMenuItemFont> font = CCMenuItemFont::itemFromString("Go", block);
    ASSERT_TRUE(font);
    font->activate();
    // An atlas item for the string "01" drawn from the PNG in 8 x 8 characters, starting at '0'.
    Ref<CCMenuItemAtlasFont> atlas = CCMenuItemAtlasFont::itemFromString("01", png, 8, 8, '0', block);
    ASSERT_TRUE(atlas);
    atlas->activate();
    EXPECT_EQ(calls, 2);
    EXPECT_THROW(CCMenuItemFont::itemFromString(""), AssertionError) << "refused as its new name refuses it";
}

TEST_F(DeprecatedGLTest, TextWithTheBoxFirst) {
    const std::string font = "DejaVu Sans";
    const CGSize box = CGSizeMake(40, 20);
    struct Case {
        const char* name;
        Ref<CCLabelTTF> label;
        CCVerticalTextAlignment vAlignment;
    } cases[] = {
        {"dimensions:alignment:", CCLabelTTF::labelWithString("ab", box, kCCTextAlignmentRight, font, 11),
         kCCVerticalTextAlignmentTop},
        {"dimensions:alignment:lineBreakMode:",
         CCLabelTTF::labelWithString("ab", box, kCCTextAlignmentRight, kCCLineBreakModeCharacterWrap, font, 11),
         kCCVerticalTextAlignmentTop},
        {"dimensions:hAlignment:vAlignment:",
         CCLabelTTF::labelWithString("ab", box, kCCTextAlignmentRight, kCCVerticalTextAlignmentBottom, font, 11),
         kCCVerticalTextAlignmentBottom},
        {"dimensions:hAlignment:vAlignment:lineBreakMode:",
         CCLabelTTF::labelWithString("ab", box, kCCTextAlignmentRight, kCCVerticalTextAlignmentCenter,
                                     kCCLineBreakModeWordWrap, font, 11),
         kCCVerticalTextAlignmentCenter},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.label);
        EXPECT_EQ(c.label->string(), "ab");
        EXPECT_EQ(c.label->fontName(), font);
        EXPECT_EQ(c.label->fontSize(), 11);
        EXPECT_EQ(c.label->dimensions().width, 40);
        EXPECT_EQ(c.label->horizontalAlignment(), kCCTextAlignmentRight);
        // The old forms that take no vertical alignment must come out top-aligned.
        EXPECT_EQ(c.label->verticalAlignment(), c.vAlignment);
    }
    auto label = makeRef<CCLabelTTF>();
    ASSERT_TRUE(label->initWithString("cd", box, kCCTextAlignmentCenter, font, 12));
    EXPECT_EQ(label->fontSize(), 12);
    EXPECT_EQ(label->horizontalAlignment(), kCCTextAlignmentCenter);

    // The texture's old forms draw at the top of the box, like the new form
    // with the top alignment.
    auto oldForm = makeRef<CCTexture2D>(), oldWrapped = makeRef<CCTexture2D>(), newForm = makeRef<CCTexture2D>();
    ASSERT_TRUE(oldForm->initWithString("ab", box, kCCTextAlignmentLeft, font, 11));
    ASSERT_TRUE(oldWrapped->initWithString("ab", box, kCCTextAlignmentLeft, kCCLineBreakModeWordWrap, font, 11));
    ASSERT_TRUE(newForm->initWithString("ab", font, 11, box, kCCTextAlignmentLeft, kCCVerticalTextAlignmentTop));
    // Each drawn at the origin of the view, read back.
    CCDirector::sharedDirector()->setView(view);
    CCDirector::sharedDirector()->set2DProjection();
    // Clears to opaque black, draws the texture at the origin and reads back its 40 x 20 box.
    auto drawn = [](CCTexture2D* t) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        t->drawAtPoint(CGPointZero);
        std::vector<uint8_t> px(40 * 20 * 4);
        glReadPixels(0, 0, 40, 20, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        return px;
    };
    const std::vector<uint8_t> want = drawn(newForm);
    // If nothing were drawn, every pixel would read 0, 0, 0, 255, which makes exactly three zero
    // bytes in every four, i.e. size * 3 / 4.
    ASSERT_NE(std::count(want.begin(), want.end(), 0), std::ptrdiff_t(want.size() * 3 / 4)) << "text was drawn";
    // Byte-for-byte equal drawings show that the old forms put the text at the top of the box.
    EXPECT_EQ(drawn(oldForm), want);
    EXPECT_EQ(drawn(oldWrapped), want);
}

TEST(DeprecatedNames, RetinaSuffixGoesToTheSharedFileUtils) {
    // The old static setter writes into the shared file utils' suffix table under the
    // kCCFileUtilsiPhoneHD key.
    CCFileUtils::setRetinaDisplaySuffix("-retina");
    const auto& suffixes = CCFileUtils::sharedFileUtils()->suffixesDict();
    const auto found = std::find_if(suffixes.begin(), suffixes.end(),
                                    [](const auto& entry) { return entry.first == kCCFileUtilsiPhoneHD; });
    ASSERT_NE(found, suffixes.end());
    EXPECT_EQ(found->second, "-retina");
}

}  // namespace
