/*
 * Tests animations built from sprite frames, the shared animation cache that fills itself from
 * property-list files in two formats, and the animate action that puts each frame on a sprite at
 * its time. Helpers make texture-less sprite frames told apart only by their rectangles, and
 * animation frames with delay units and user info. The cache tests write plist files into a
 * temporary directory and read the results back by name from the shared cache. The animate tests
 * run on a GL fixture that registers a listener for frame-displayed notifications. They drive the
 * action either through an action manager with fixed time steps or by calling update with
 * fractions directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Assert.h"
#include "CCActionAnimate.h"
#include "CCActionManager.h"
#include "CCAnimation.h"
#include "CCAnimationCache.h"
#include "CCNotificationCenter.h"
#include "CCSprite.h"
#include "CCSpriteFrame.h"
#include "CCSpriteFrameCache.h"
#include "Log.h"
#include "PropertyList.h"
#include "TestSupport.h"
#include "TextureTestSupport.h"

namespace {

// Frames of no texture told apart by their rectangles.
Ref<CCSpriteFrame> frameAt(double x) { return CCSpriteFrame::frameWithTexture(nullptr, CGRectMake(x, 0, 10, 10)); }

// Units are the frame's length in multiples of the animation's delayPerUnit. The default userInfo
// is a null Value, which is what a frame without a notification carries.
Ref<CCAnimationFrame> animationFrame(CCSpriteFrame* spriteFrame, float units, Value userInfo = Value()) {
    auto f = makeRef<CCAnimationFrame>();
    f->initWithSpriteFrame(spriteFrame, units, userInfo);
    return f;
}

// Three sprite frames added with a delay get one unit each, so the total is 3 units and the
// duration is 3 × 0.1 = 0.3 s for one loop.
TEST(AnimationTest, TotalsDurationsAndCopies) {
    auto a = CCAnimation::animationWithSpriteFrames({frameAt(0), frameAt(10), frameAt(20)}, 0.1f);
    ASSERT_EQ(a->frames().size(), 3u);
    EXPECT_EQ(a->frames()[1]->delayUnits(), 1.0f);
    EXPECT_EQ(a->totalDelayUnits(), 3.0f);
    EXPECT_EQ(a->loops(), 1u);
    EXPECT_EQ(a->duration(), 3.0f * 0.1f);

    auto empty = CCAnimation::animation();
    EXPECT_TRUE(empty->frames().empty());
    EXPECT_EQ(empty->duration(), 0);

    // Replacing the frames recomputes the total.
    a->setFrames({animationFrame(frameAt(0), 2), animationFrame(frameAt(10), 0.5f)});
    // 2 + 0.5 from the replaced frames; the following addSpriteFrame adds one more unit, giving
    // 3.5.
    EXPECT_EQ(a->totalDelayUnits(), 2.5f);
    a->addSpriteFrame(frameAt(30));
    EXPECT_EQ(a->totalDelayUnits(), 3.5f);

    a->setRestoreOriginalFrame(true);
    auto copy = a->copy();
    EXPECT_TRUE(copy->restoreOriginalFrame());
    // Copying the animation shares the same CCAnimationFrame objects. Copying a single frame gives
    // it a different sprite frame object with an equal rectangle.
    EXPECT_EQ(copy->frames()[0].get(), a->frames()[0].get());
    auto frameCopy = a->frames()[0]->copy();
    EXPECT_NE(frameCopy->spriteFrame(), a->frames()[0]->spriteFrame());
    EXPECT_EQ(frameCopy->spriteFrame()->rect(), a->frames()[0]->spriteFrame()->rect());
}

// --- the cache and its two file formats ---------------------------------------------------

class AnimationCacheTest : public ::testing::Test {
protected:
    // The shared instance is the only way in, because constructing a CCAnimationCache directly
    // fails an assertion (see BadFilesAndMisuse).
    CCAnimationCache* cache() { return CCAnimationCache::sharedAnimationCache(); }
    // Writes the value as an XML plist under the temp dir and returns its path. A write failure is
    // recorded but the path is still returned, so the test goes on to fail at loading.
    std::string write(const std::string& name, const Value& v) {
        std::string path = dir.file(name);
        EXPECT_TRUE(PropertyList::writeXMLFile(path, v));
        return path;
    }
    TempDir dir;
};

// In format one, an animation lists sprite frame names that are looked up in the shared sprite
// frame cache. Unknown names ("nope") are skipped, so walk keeps 2 of its 3 entries. An animation
// whose names all fail (ghost), or one without a "frames" key, is not stored, which leaves a count
// of 1.
TEST_F(AnimationCacheTest, LoadsFormatOne) {
    CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFrame(frameAt(0), "walk1");
    CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFrame(frameAt(10), "walk2");
    std::string path = write(
        "v1.plist",
        Value::dictionary({{"animations",
                            Value::dictionary({
                                {"walk", Value::dictionary({{"frames", Value::array({"walk1", "nope", "walk2"})},
                                                            {"delay", 0.2}})},
                                {"ghost", Value::dictionary({{"frames", Value::array({"nope"})}})},
                                {"noframes", Value::dictionary({{"delay", 0.2}})},
                            })}}));
    cache()->addAnimationsWithFile(path);
    CCAnimation* walk = cache()->animationByName("walk");
    ASSERT_TRUE(walk);
    ASSERT_EQ(walk->frames().size(), 2u);
    EXPECT_EQ(walk->frames()[1]->spriteFrame(), CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName("walk2"));
    EXPECT_EQ(walk->delayPerUnit(), 0.2f);
    EXPECT_EQ(walk->loops(), 1u);
    EXPECT_FALSE(cache()->animationByName("ghost"));
    EXPECT_FALSE(cache()->animationByName("noframes"));
    EXPECT_EQ(cache()->animationCount(), 1u);
}

TEST_F(AnimationCacheTest, LoadsFormatTwoAfterItsSpriteSheets) {
    // A format-1 sprite sheet whose frame rectangles are written as "{{x,y},{w,h}}" strings; the
    // v2 file lists its path under "spritesheets" so its frames can be resolved.
    std::string sheet = write(
        "hero.plist",
        Value::dictionary({{"frames", Value::dictionary({{"hero1", Value::dictionary({{"frame", "{{0,0},{8,8}}"}})},
                                                         {"hero2", Value::dictionary({{"frame", "{{8,0},{8,8}}"}})}})},
                           {"metadata", Value::dictionary({{"format", 1}})}}));
    // Each format-two frame is a dictionary with a frame name and its own delay units; a
    // "notification" dictionary becomes that frame's userInfo.
    Value frames = Value::array({
        Value::dictionary({{"spriteframe", "hero1"}, {"delayUnits", 2},
                           {"notification", Value::dictionary({{"step", "left"}})}}),
        Value::dictionary({{"spriteframe", "missing"}, {"delayUnits", 5}}),
        Value::dictionary({{"spriteframe", "hero2"}, {"delayUnits", 1}}),
    });
    std::string path = write(
        "v2.plist",
        Value::dictionary({{"properties", Value::dictionary({{"format", 2}, {"spritesheets", Value::array({sheet})}})},
                           {"animations",
                            Value::dictionary({
                                {"run", Value::dictionary({{"frames", frames},
                                                           {"delayPerUnit", 0.1},
                                                           {"loops", 3},
                                                           {"restoreOriginalFrame", true}})},
                                {"idle", Value::dictionary({{"frames", Value::array({Value::dictionary(
                                                                          {{"spriteframe", "nope"}})})}})},
                            })}}));
    cache()->addAnimationsWithFile(path);
    CCAnimation* run = cache()->animationByName("run");
    ASSERT_TRUE(run);
    // "missing" is dropped together with its 5 units, so the total is 2 + 1 = 3 rather than 8.
    ASSERT_EQ(run->frames().size(), 2u);
    EXPECT_EQ(run->totalDelayUnits(), 3.0f);
    EXPECT_EQ(run->delayPerUnit(), 0.1f);
    EXPECT_EQ(run->loops(), 3u);
    EXPECT_TRUE(run->restoreOriginalFrame());
    EXPECT_EQ(run->frames()[0]->userInfo()["step"].asString(), "left");
    EXPECT_TRUE(run->frames()[1]->userInfo().isNull());

    // Stored even without frames; no "loops" plays once.
    CCAnimation* idle = cache()->animationByName("idle");
    ASSERT_TRUE(idle);
    EXPECT_TRUE(idle->frames().empty());
    EXPECT_EQ(idle->loops(), 1u);
}

// A file that is absent and a file whose root is an array both log the same "could not be found"
// message, hence the count of 2.
TEST_F(AnimationCacheTest, BadFilesAndMisuse) {
    {
        LogCapture logs;
        cache()->addAnimationsWithFile(dir.file("missing.plist"));
        EXPECT_TRUE(logs.contains("CCAnimationCache: File could not be found: " + dir.file("missing.plist")));
        std::string notADictionary = write("array.plist", Value::array({1, 2}));
        cache()->addAnimationsWithFile(notADictionary);
        EXPECT_EQ(logs.count("CCAnimationCache: File could not be found"), 2u);
    }
    EXPECT_EQ(cache()->animationCount(), 0u);

    cache()->addAnimationsWithDictionary(Value::dictionary({{"properties", Value::dictionary({{"format", 2}})}}));
    EXPECT_EQ(cache()->animationCount(), 0u);  // no "animations"
    {
        // A format from a damaged file (here the missing one, 0) is logged and adds nothing.
        LogCapture logs;
        cache()->addAnimationsWithDictionary(Value::dictionary(
            {{"animations", Value::dictionary({{"walk", Value::dictionary({{"frames", Value::array()}})}})},
             {"properties", Value::dictionary({{"spritesheets", Value::array()}})}}));
        EXPECT_TRUE(logs.contains("CCAnimationCache: Invalid animation format 0"));
        EXPECT_EQ(cache()->animationCount(), 0u);
    }
    // An empty path fails an assertion instead of being logged like a missing file.
    EXPECT_THROW(cache()->addAnimationsWithFile(""), AssertionError);
    EXPECT_THROW(makeRef<CCAnimationCache>(), AssertionError);

    auto a = CCAnimation::animation();
    // Animations added by hand are stored under the given name as the same object, and removing by
    // name makes the lookup return null.
    cache()->addAnimation(a, "x");
    EXPECT_EQ(cache()->animationByName("x"), a.get());
    cache()->removeAnimationByName("x");
    EXPECT_FALSE(cache()->animationByName("x"));
}

// --- the animate action ----------------------------------------------------------------

class Listener : public Object {
public:
    // heard collects each notification's userInfo "name" in arrival order; sender keeps the object
    // of the latest notification.
    std::vector<std::string> heard;
    Object* sender = nullptr;
    void frameShown(Object* n) {
        // The cast relies on the notification center handing this selector a CCNotification.
        auto* note = static_cast<CCNotification*>(n);
        sender = note->object();
        heard.push_back(note->userInfo()["name"].asString());
    }
};

class AnimateTest : public TextureGLTest {
protected:
    // The sprite starts on the distinct "start" frame so restoring the original frame can be seen.
    // The listener is registered with nullptr as the object argument, and the first animate test
    // checks that notifications come from the sprite.
    void SetUp() override {
        TextureGLTest::SetUp();
        sprite = makeRef<CCSprite>();
        ASSERT_TRUE(sprite->init());
        sprite->setDisplayFrame(start);
        listener = makeRef<Listener>();
        CCNotificationCenter::defaultCenter()->addObserver(listener, callfuncO_selector(Listener::frameShown),
                                                           CCAnimationFrameDisplayedNotification, nullptr);
    }
    // Frames a, b, c at x 10, 20, 30 with the given delay units, each
    // announcing its name.
    Ref<CCAnimation> abc(float ua, float ub, float uc, uint64_t loops = 1) {
        // With 0.1 s per unit, abc(1, 2, 1) lasts 0.4 s per loop.
        return CCAnimation::animationWithAnimationFrames(
            {animationFrame(a, ua, Value::dictionary({{"name", "a"}})),
             animationFrame(b, ub, Value::dictionary({{"name", "b"}})),
             animationFrame(c, uc, Value::dictionary({{"name", "c"}}))},
            0.1f, loops);
    }
    // Which of the frames the sprite shows.
    std::string shown() const {
        // Returns the first of start, a, b, c the sprite reports as displayed, or "?" for any
        // other frame.
        for (auto [f, name] : {std::pair{start.get(), "start"}, {a.get(), "a"}, {b.get(), "b"}, {c.get(), "c"}})
            if (sprite->isFrameDisplayed(f)) return name;
        return "?";
    }

    Ref<CCSpriteFrame> start = frameAt(0), a = frameAt(10), b = frameAt(20), c = frameAt(30);
    Ref<CCSprite> sprite;
    Ref<Listener> listener;
};

TEST_F(AnimateTest, SpriteShowsEachFrameAtItsTimeAndAnnouncesIt) {
    auto animate = CCAnimate::actionWithAnimation(abc(1, 2, 1));
    // Split times are each frame's start as a share of one loop: cumulative units 0, 1 and 3 out
    // of 4 give 0, 0.25 and 0.75.
    ASSERT_EQ(animate->splitTimes().size(), 3u);
    EXPECT_EQ(animate->splitTimes()[0], 0);
    EXPECT_NEAR(animate->splitTimes()[1], 0.25, 1e-6);
    EXPECT_NEAR(animate->splitTimes()[2], 0.75, 1e-6);
    EXPECT_NEAR(animate->duration(), 0.4, 1e-6);

    CCActionManager manager;
    manager.addAction(animate, sprite, false);
    std::vector<std::string> seen;
    // The expected list fits a first step that counts as time 0. Elapsed times 0, 0.07, …, 0.42
    // over 0.4 s give fractions 0, 0.175, 0.35, 0.525, 0.7, 0.875 and then past the end, which
    // yields a, a, b, b, b, c, c.
    for (int i = 0; i < 7; ++i) {
        manager.update(0.07);
        seen.push_back(shown());
    }
    // Over 0.4 s: a from 0, b from 0.1 s (share 0.25), c from 0.3 s (0.75).
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "a", "b", "b", "b", "c", "c"}));
    EXPECT_EQ(listener->heard, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(listener->sender, sprite.get());
    // Passing the end finishes the action, and the manager drops it.
    EXPECT_EQ(manager.numberOfRunningActionsInTarget(sprite), 0u);
    EXPECT_EQ(shown(), "c");  // no restore asked
}

// A frame added from an image that does not load keeps its place and its
// delay unit, as a frame without a texture, so the other frames keep their
// times.
TEST_F(AnimateTest, AFrameWhoseImageDoesNotLoadKeepsItsPlaceAndTime) {
    // Both a and c get one unit at 0.1 s, and the failed image adds a third unit between them.
    auto animation = CCAnimation::animationWithSpriteFrames({a}, 0.1f);
    animation->addSpriteFrameWithFilename("no-such-image.png");
    animation->addSpriteFrame(c);
    ASSERT_EQ(animation->frames().size(), 3u);
    EXPECT_EQ(animation->totalDelayUnits(), 3.0f);
    CCSpriteFrame* blank = animation->frames()[1]->spriteFrame();
    ASSERT_NE(blank, nullptr);
    EXPECT_EQ(blank->texture(), nullptr);
    EXPECT_EQ(blank->rect(), CGRectZero);
    EXPECT_EQ(animation->frames()[1]->delayUnits(), 1.0f);

    CCActionManager manager;
    manager.addAction(CCAnimate::actionWithAnimation(animation), sprite, false);
    std::vector<std::string> seen;
    // Elapsed 0, 0.07, 0.14 and 0.21 over 0.3 s give fractions 0, 0.23, 0.47 and 0.7 against
    // splits 0, 1/3 and 2/3.
    for (int i = 0; i < 4; ++i) {
        manager.update(0.07);
        // The blank frame is checked first because shown() would only report "?" for it.
        seen.push_back(sprite->isFrameDisplayed(blank) ? "blank" : shown());
    }
    // Over 0.3 s: a from 0, the blank frame from 0.1 s, c from 0.2 s.
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "a", "blank", "c"}));
}

// With 2 loops, the fraction is multiplied by 2. So 0.3 is position 0.6 of loop 0, past a and b,
// and 0.5 is position 0 of loop 1. Calling update(1) then finishes loop 1 with b and c.
TEST_F(AnimateTest, LoopsReplayTheFramesOncePerLoop) {
    auto animate = CCAnimate::actionWithAnimation(abc(1, 1, 1, 2));
    animate->startWithTarget(sprite);
    animate->update(0.3);  // loop 0, a and b
    animate->update(0.5);  // loop 1 begins: a again
    EXPECT_EQ(shown(), "a");
    animate->update(1);
    EXPECT_EQ(listener->heard, (std::vector<std::string>{"a", "b", "a", "b", "c"}));
}

// With 4 loops, 0.05 is position 0.2 of loop 0 (a), and 0.85 is position 0.4 of loop 3. Only a and
// b of loop 3 are announced, not the skipped loops 1 and 2. At 0.9 the position is 0.6, still
// before c's split at 2/3.
TEST_F(AnimateTest, JumpingOverSeveralLoopsDoesNotReplayFrames) {
    auto animate = CCAnimate::actionWithAnimation(abc(1, 1, 1, 4));
    animate->startWithTarget(sprite);
    animate->update(0.05);
    animate->update(0.85);  // into loop 3, past a and b
    EXPECT_EQ(listener->heard, (std::vector<std::string>{"a", "a", "b"}));
    animate->update(0.9);  // still loop 3: nothing to show again
    EXPECT_EQ(listener->heard.size(), 3u);
    animate->update(1);
    EXPECT_EQ(listener->heard, (std::vector<std::string>{"a", "a", "b", "c"}));
}

TEST_F(AnimateTest, StopPutsTheStartingFrameBackOnlyWhenAsked) {
    auto animation = abc(1, 1, 1);
    animation->setRestoreOriginalFrame(true);
    auto animate = CCAnimate::actionWithAnimation(animation);
    CCActionManager manager;
    manager.addAction(animate, sprite, false);
    // The restore flag is on, so once the action runs past 0.3 s the stop puts the start frame
    // back.
    manager.update(0.1);
    EXPECT_EQ(shown(), "a");
    for (int i = 0; i < 4; ++i) manager.update(0.1);
    EXPECT_EQ(shown(), "start");

    // Removed early, it is not stopped and leaves its frame.
    auto again = CCAnimate::actionWithAnimation(animation);
    manager.addAction(again, sprite, false);
    // As in the first animate test, the first step counts as 0, so 0.15 s of 0.3 is fraction 0.5,
    // which shows b.
    manager.update(0.1);
    manager.update(0.15);
    manager.removeAllActionsFromTarget(sprite);
    EXPECT_EQ(shown(), "b");
}

TEST_F(AnimateTest, ReversePlaysTheFramesBackwards) {
    auto animation = abc(1, 2, 1, 2);
    animation->setRestoreOriginalFrame(true);
    // Reversing yields a new animation with the frames in opposite order. Each frame keeps its own
    // delay units, so the middle one still has 2. delayPerUnit, loops and the restore flag carry
    // over.
    auto rev = dynamic_ref_cast<CCAnimate>(CCAnimate::actionWithAnimation(animation)->reverse());
    ASSERT_TRUE(rev);
    CCAnimation* r = rev->animation();
    ASSERT_EQ(r->frames().size(), 3u);
    EXPECT_EQ(r->frames()[0]->spriteFrame()->rect(), c->rect());
    EXPECT_EQ(r->frames()[2]->spriteFrame()->rect(), a->rect());
    EXPECT_EQ(r->frames()[1]->delayUnits(), 2);
    EXPECT_EQ(r->delayPerUnit(), 0.1f);
    EXPECT_EQ(r->loops(), 2u);
    EXPECT_TRUE(r->restoreOriginalFrame());
    rev->startWithTarget(sprite);
    // At fraction 0 the reversed animation shows its first frame, which is the original last frame
    // c.
    rev->update(0);
    EXPECT_EQ(shown(), "c");
    EXPECT_THROW(CCAnimate::actionWithAnimation(nullptr), AssertionError);
}

}  // namespace
