// Character files and playback: the clock, loops and ends, keyframe
// selection, morphs, and damaged or hostile files.

#include <gtest/gtest.h>

#include <cmath>

#include "CCGLView.h"
#include "GameEngineAnimatedCharacter.h"
#include "GameEngineDataFile.h"
#include "Log.h"
#include "TestPaths.h"

namespace {

// The step is 1/60 computed in float and then widened, and each tick of it moves the internal
// clock by 16 units. After one tick the clock reads 16, and after seven ticks it reads 112.
constexpr double kStep = double(1.0f / 60.0f);

// Builds one keyframe dictionary with an index, an x position, an optional rotation and unit scale
// on both axes. Tests that need other keys write the dictionary by hand.
Value keyframe(int64_t index, double x, double rotation = 0) {
    return Value::dictionary({{"index", Value(index)},
                              {"position.x", Value(x)},
                              {"rotation", Value(rotation)},
                              {"scale.x", Value(1.0)},
                              {"scale.y", Value(1.0)}});
}

// Each child is wrapped as a dictionary under a "component" key, the shape the loader expects for
// children. "children" is always set, to an empty array when there are none.
Value component(const std::string& name, Value::Array keys, Value::Array children = {}) {
    Value c = Value::dictionary({{"name", name}, {"keyframes", Value(std::move(keys))}});
    Value::Array wrapped;
    for (Value& child : children) wrapped.push_back(Value::dictionary({{"component", std::move(child)}}));
    c.set("children", Value(std::move(wrapped)));
    return c;
}

// Builds a file with the length and the frame time in the clock's units. With 1000 and 100,
// keyframe index 10 falls at clock 1000, the end.
Value file(int64_t length, int64_t frameTime, Value root) {
    return Value::dictionary(
        {{"AnimationTime", Value(length)}, {"FrameTime", Value(frameTime)}, {"component", std::move(root)}});
}

// Dereferences pack's result without a check, so each test assumes packing succeeds.
Bytes pack(const Value& v) { return *GameEngineDataFile::pack(v, DataFileType::Character); }

// Counts the delegate's loop restarts and ends so that tests can check how many times each was
// reported.
struct Counter : GameEngineAnimatedCharacterDelegate {
    int restarted = 0, ended = 0;
    void animationRestarted(GameEngineAnimatedCharacter*) override { ++restarted; }
    void animationEnded(GameEngineAnimatedCharacter*) override { ++ended; }
};

class CharacterTest : public ::testing::Test {
protected:
    // The view is created before the character. The delegate points at the fixture's own counter,
    // so it lives as long as the character.
    void SetUp() override {
        view = CCGLView::viewWithFrame(CGRect{{0, 0}, {64, 48}});
        ASSERT_TRUE(view);
        character = GameEngineAnimatedCharacter::character();
        character->setDelegate(&counter);
    }
    // Because this helper returns void, a failed ASSERT_TRUE only leaves the helper; the test goes
    // on and later fails where the animation is absent.
    void add(const std::string& name, const Value& v) {
        auto a = GameEngineAnimatedCharacterAnimation::animationWithData(pack(v), name, character.get());
        ASSERT_TRUE(a) << name;
        character->addAnimation(a.get());
    }
    Ref<CCGLView> view;
    Ref<GameEngineAnimatedCharacter> character;
    Counter counter;
};

}  // namespace

TEST_F(CharacterTest, ClockLoopsAtTheEndAndDropsTheOverrun) {
    add("loop", file(1000, 100, component("root", {keyframe(0, 0), keyframe(10, 100)})));
    character->playAnimation("loop");
    // One tick from 0 puts the clock at 16.
    character->tick(kStep);
    EXPECT_EQ(character->internalAnimationTime(), 16);
    character->setInternalAnimationTime(992);
    character->tick(kStep);
    // 992 + 16 = 1008 passes the length of 1000. The clock restarts at 0 rather than carrying the
    // 8 units over, and the finish counter and the restart callback each fire once.
    EXPECT_EQ(character->internalAnimationTime(), 0);
    EXPECT_EQ(character->animationFinishCount(), 1);
    EXPECT_EQ(counter.restarted, 1);
}

TEST_F(CharacterTest, SinglePlayEndsOnceAndStops) {
    add("once", file(100, 10, component("root", {keyframe(0, 0)})));
    character->playAnimation("once");
    character->setLoopAnimation(false);
    for (int i = 0; i < 20; ++i) character->tick(kStep);
    EXPECT_TRUE(character->animationEnded());
    EXPECT_EQ(counter.ended, 1);
    // After six ticks the clock is at 96. The seventh reaches 112, the first value past 100, which
    // ends the play. The remaining thirteen ticks leave the clock at 112, so the overrun is kept,
    // not clamped to 100.
    EXPECT_EQ(character->internalAnimationTime(), 112);

    // Each later look at a clock past the end tells the delegate again; a
    // clock at the end counts as inside.
    character->setAnimationTime(0.1);
    // setAnimationTime takes seconds, so 0.1 is clock 100. That equals the length and counts as
    // inside, so no end is reported.
    EXPECT_FALSE(character->animationEnded());
    EXPECT_EQ(counter.ended, 1);
    // 0.15 is clock 150, past the end, so the end is reported a second time.
    character->setAnimationTime(0.15);
    EXPECT_TRUE(character->animationEnded());
    EXPECT_EQ(counter.ended, 2);
    // Recomputing every component also checks the clock and reports the end once more.
    character->updateAllComponents();
    EXPECT_EQ(counter.ended, 3);
    character->tick(kStep);  // an ended single play stands
    EXPECT_EQ(counter.ended, 3);
    // The tick neither moves the clock nor reports again, so the clock stays at the 150 set above.
    EXPECT_EQ(character->internalAnimationTime(), 150);
    // A new play ends again on its own first tick past the end.
    character->playAnimation("once");
    character->setLoopAnimation(false);
    for (int i = 0; i < 20; ++i) character->tick(kStep);
    EXPECT_EQ(counter.ended, 4);
    EXPECT_EQ(counter.restarted, 0);
}

TEST_F(CharacterTest, SelectionInterpolatesAndStaysWithinTheSlots) {
    add("a", file(1000, 100, component("root", {keyframe(0, 0, 0), keyframe(10, 200, 40)})));
    add("late", file(99000, 1000, component("root", {keyframe(0, 0), keyframe(99, 198)})));
    // A length past 100 x FrameTime: selection must stay inside the slots.
    add("long", file(50000, 100, component("root", {keyframe(98, 10), keyframe(99, 20)})));
    character->playAnimation("a");
    // 0.25 s is clock 250, which is frame 2.5 on the 100-unit frame time and a quarter of the way
    // from keyframe 0 to keyframe 10.
    character->setAnimationTime(0.25);
    GameEngineAnimatedCharacterComponent* root = character->activeAnimation()->root();
    EXPECT_NEAR(root->position().x, 25, 1e-6);  // a quarter of 100 points
    // The test expects a quarter of the 40-degree keyframe rotation, with the sign reversed.
    EXPECT_NEAR(root->rotation(), -10, 1e-5);
    character->playAnimation("late");
    // 98.5 s on a 1000-unit frame time is frame 98.5, between keyframes 0 and 99 near the end.
    character->setAnimationTime(98.5);
    EXPECT_NEAR(character->activeAnimation()->root()->position().x, 98.5, 1e-6);
    character->playAnimation("long");
    // 45 s is frame 450, far past the last slot at 99. The expected value is one taken from
    // keyframes inside the slots.
    character->setAnimationTime(45.0);
    EXPECT_NEAR(character->activeAnimation()->root()->position().x, 10, 1e-6);
}

TEST_F(CharacterTest, MorphKeepsTheTimelineAndPairsTheCommonComponents) {
    add("a", file(1000, 100, component("root", {keyframe(0, 0), keyframe(9, 90)}, {component("arm", {keyframe(0, 5)})})));
    add("b", file(1000, 100, component("root", {keyframe(0, 100), keyframe(9, 190)})));
    character->playAnimation("a");
    character->setAnimationTime(0.3);
    // The morph starts at clock 300 and lasts 0.5 s, which gives a target of 800.
    character->blendAnimationBy("b", 0.5);
    EXPECT_TRUE(character->isMorphing());
    EXPECT_EQ(character->transition().morphTarget, 800);
    // Forty ticks give 640 units, more than the 500 the morph needs. The cap keeps the loop finite
    // if the morph never ends.
    for (int i = 0; i < 40 && character->isMorphing(); ++i) character->tick(kStep);
    EXPECT_FALSE(character->isMorphing());
    // When the morph ends, the clock has reached at least the target, so the timeline ran on
    // through the morph.
    EXPECT_GE(character->internalAnimationTime(), 800);
    // And back into the larger one: only the shared prefix morphs.
    character->blendAnimationBy("a", 0.2);
    for (int i = 0; i < 20; ++i) character->tick(kStep);
    character->playAnimation("b");  // abandons any morph
    EXPECT_FALSE(character->isMorphing());
}

// Unseen ticks run the clock (loops, ends, delegate calls) but leave the
// parts; the next posed tick, or a morph's start, poses them for the time
// reached, as if every tick had posed them.
TEST_F(CharacterTest, UnseenTicksRunTheClockAndTheNextPosedTickCatchesUp) {
    // The second character gets every tick posed and serves as the reference for the character
    // given unseen ticks.
    Counter seenCount;
    Ref<GameEngineAnimatedCharacter> seen = GameEngineAnimatedCharacter::character();
    seen->setDelegate(&seenCount);
    for (GameEngineAnimatedCharacter* c : {character.get(), seen.get()}) {
        auto a = GameEngineAnimatedCharacterAnimation::animationWithData(
            pack(file(1000, 100, component("root", {keyframe(0, 0, 0), keyframe(10, 200, 40)}))), "loop", c);
        auto b = GameEngineAnimatedCharacterAnimation::animationWithData(
            pack(file(300, 100, component("root", {keyframe(0, 0, 0), keyframe(3, 60, 30)}))), "once", c);
        c->addAnimation(a.get());
        c->addAnimation(b.get());
    }
    auto pose = [](GameEngineAnimatedCharacter* c) {
        GameEngineAnimatedCharacterComponent* root = c->activeAnimation()->root();
        return std::make_pair(root->position().x, double(root->rotation()));
    };
    struct Case {
        const char* animation;
        bool loop;
        int unseen;  // ticks unseen before one posed tick
    };
    // The cases cover ticks inside the clip and across its end. Loop 30 ticks reach 480. Loop 70
    // ticks reach 1120, past 1000, so the clip wraps. Once 10 ticks reach 160, inside 300. Once 40
    // ticks reach 640, past the end.
    for (const Case& k : {Case{"loop", true, 30}, Case{"loop", true, 70}, Case{"once", false, 10}, Case{"once", false, 40}}) {
        SCOPED_TRACE(std::string(k.animation) + " " + std::to_string(k.unseen));
        for (GameEngineAnimatedCharacter* c : {character.get(), seen.get()}) {
            c->playAnimation(k.animation);
            c->setLoopAnimation(k.loop);
        }
        // The pose is taken right after the clip starts, so any later change would have to come
        // from a tick.
        const auto start = pose(character.get());
        for (int i = 0; i < k.unseen; ++i) {
            character->tick(kStep, false);
            seen->tick(kStep);
        }
        // The clocks, finish counts and ended flags must match the posed reference exactly before
        // the catch-up tick.
        EXPECT_EQ(character->internalAnimationTime(), seen->internalAnimationTime());
        EXPECT_EQ(character->animationFinishCount(), seen->animationFinishCount());
        EXPECT_EQ(character->animationEnded(), seen->animationEnded());
        EXPECT_TRUE(character->poseStale());
        EXPECT_EQ(pose(character.get()), start) << "an unseen tick leaves the parts";
        // A single posed tick must bring the parts to the same pose the reference reached through
        // posing on every tick.
        character->tick(kStep, true);
        seen->tick(kStep);
        EXPECT_FALSE(character->poseStale());
        EXPECT_EQ(pose(character.get()), pose(seen.get()));
    }
    EXPECT_EQ(counter.restarted, seenCount.restarted);
    EXPECT_EQ(counter.ended, seenCount.ended);
    // The loop-70 case gives at least one restart and the once-40 case gives at least one end, so
    // both counters are exercised.
    EXPECT_GE(counter.restarted, 1);
    EXPECT_GE(counter.ended, 1);

    // A morph starts from the pose of the time reached, not the stale one.
    for (GameEngineAnimatedCharacter* c : {character.get(), seen.get()}) c->playAnimation("loop");
    // Twenty unseen ticks move the clock 320 units with the parts still posed at the start.
    for (int i = 0; i < 20; ++i) {
        character->tick(kStep, false);
        seen->tick(kStep);
    }
    for (GameEngineAnimatedCharacter* c : {character.get(), seen.get()}) {
        c->blendAnimationBy("once", 0.2);
        c->tick(kStep);
    }
    EXPECT_EQ(pose(character.get()), pose(seen.get()));
}

// A child element that fails stops the whole parse: it and everything after
// it in file order stay out, what was built before stays, and the animation
// still loads.
TEST_F(CharacterTest, AFailedChildCutsTheTreeThereInFileOrder) {
    // "A" gets three children: a valid one, one with no "component" entry, and another valid one
    // after it.
    Value a = component("A", {keyframe(0, 1)});
    Value::Array aChildren{Value::dictionary({{"component", component("A1", {keyframe(0, 2)})}}),
                           Value::dictionary({{"name", "bad"}}),  // no "component"
                           Value::dictionary({{"component", component("A2", {keyframe(0, 3)})}})};
    a.set("children", Value(std::move(aChildren)));
    Value r = component("R", {keyframe(0, 0)});
    // "B" follows "A" under the root, so it comes after the failing element in file order.
    r.set("children", Value(Value::Array{Value::dictionary({{"component", a}}),
                                         Value::dictionary({{"component", component("B", {keyframe(0, 4)})}})}));
    auto animation = GameEngineAnimatedCharacterAnimation::animationWithData(pack(file(1000, 100, r)), "cut",
                                                                            character.get());
    ASSERT_TRUE(animation);
    std::vector<std::string> names;
    for (const auto& c : animation->components()) names.push_back(c->name());
    // The list follows file order with parents before children. A2 and B come after the failure
    // and are absent, while R, A and A1 were built before it.
    EXPECT_EQ(names, (std::vector<std::string>{"R", "A", "A1"}));
    EXPECT_EQ(animation->findComponentByName("A1")->parent(), animation->findComponentByName("A"));
}

// A component's target hears every update of it, until the component is
// activated again or the target goes; an object that does not implement
// the message is never sent it.
TEST_F(CharacterTest, TheTargetHearsEachUpdateOfItsComponent) {
    // The target also derives from Object so that it can be reference counted and released while
    // the component still points at it.
    struct Target : Object, GameEngineAnimatedCharacterComponentTarget {
        std::vector<float> xs;
        void updatedCharacterComponent(GameEngineAnimatedCharacterComponent* c) override {
            xs.push_back(float(c->position().x));
        }
    };
    add("a", file(1000, 100, component("root", {keyframe(0, 0), keyframe(10, 100)})));
    character->playAnimation("a");
    GameEngineAnimatedCharacterComponent* root = character->activeAnimation()->root();
    auto target = makeRef<Target>();
    root->setTarget(target.get());
    // Setting the time already poses the root and tells the target, which is the first recorded x
    // of 25.
    character->setAnimationTime(0.5);
    character->tick(kStep);
    ASSERT_EQ(target->xs.size(), 2u);
    EXPECT_FLOAT_EQ(target->xs[0], 25);  // told after the pose was set
    // The tick moves the clock from 500 to 516, so x scales from 25 to 25 × 516 / 500 = 25.8.
    EXPECT_FLOAT_EQ(target->xs[1], 25.8f);
    auto plain = makeRef<Object>();
    // A plain Object without the target interface can still be stored as the target, but it is
    // sent nothing.
    root->setTarget(plain.get());
    EXPECT_EQ(root->target(), plain.get());
    character->tick(kStep);
    root->setTarget(target.get());
    character->playAnimation("a");  // activation forgets the target
    EXPECT_EQ(root->target(), nullptr);
    character->tick(kStep);
    // The plain object's tick and the tick after reactivation added nothing, so the list still
    // holds two entries.
    EXPECT_EQ(target->xs.size(), 2u);
    root->setTarget(target.get());
    // Dropping the last reference ends the target, after which the component reads its target as
    // null.
    target = nullptr;  // gone: nothing is sent
    character->tick(kStep);
    EXPECT_EQ(root->target(), nullptr);
}

TEST_F(CharacterTest, FreezeMaskKeepsPositionAndRotation) {
    add("a", file(1000, 100, component("root", {keyframe(0, 0, 0), keyframe(10, 200, 40)})));
    character->playAnimation("a");
    GameEngineAnimatedCharacterComponent* root = character->activeAnimation()->root();
    // The mask is set before the clock moves, so the mid-clip pose should leave x and rotation at
    // their keyframe-0 values of 0.
    root->setFreezeMask(3);
    character->setAnimationTime(0.5);
    EXPECT_EQ(root->position().x, 0);
    EXPECT_EQ(root->rotation(), 0);
}

TEST_F(CharacterTest, DamagedAndHostileFilesAreRefusedOrBounded) {
    Value deep = component("leaf", {keyframe(0, 1)});
    // A hundred wrappers around the leaf give 101 nesting levels.
    for (int i = 0; i < 100; ++i) deep = component("n", {keyframe(0, 1)}, {deep});
    // The indices include one past the slots (100), a negative one (-1) and a valid one (3).
    Value badIndex = component("root", {keyframe(100, 1), keyframe(-1, 2), keyframe(3, 3)});
    // The keyframe holds a NaN x, a negative density and a nonzero physic type.
    Value nan = component("root", {Value::dictionary({{"index", Value(int64_t(0))},
                                                      {"position.x", Value(std::nan(""))},
                                                      {"density", Value(-5.0)},
                                                      {"physicType", Value(int64_t(2))}})});
    const Bytes good = pack(file(1000, 100, component("root", {keyframe(0, 0)})));
    Bytes flipped = good;
    // The first 12 bytes are left intact, and every fifth byte after them is altered.
    for (size_t i = 12; i < flipped.size(); i += 5) flipped[i] ^= 0x33;
    struct Case {
        const char* name;
        Bytes bytes;
        bool loads;
        const char* log;
    };
    // Each case gives the bytes, whether loading should succeed, and a log fragment to find; a
    // null fragment means the log is not checked.
    const Case cases[] = {
        {"frame time 0", pack(file(1000, 0, component("root", {keyframe(0, 0)}))), false, "Invalid animation"},
        {"frame time negative", pack(file(1000, -5, component("root", {}))), false, "Invalid animation"},
        {"truncated", Bytes(good.begin(), good.begin() + long(good.size() / 2)), false, "Invalid animation"},
        {"bit-flipped", flipped, false, "Invalid animation"},
        {"no root", pack(Value::dictionary({{"FrameTime", Value(int64_t(10))}})), false, "Invalid animation"},
        {"deep nesting", pack(file(1000, 100, deep)), true, "nested too deep"},
        {"bad indices", pack(file(1000, 100, badIndex)), true, "Keyframe index 100 out of range"},
        {"non-finite numbers", pack(file(1000, 100, nan)), true, nullptr},
    };
    for (const Case& c : cases) {
        // Each case gets its own log capture, so a message found belongs to that case alone.
        LogCapture log;
        auto a = GameEngineAnimatedCharacterAnimation::animationWithData(c.bytes, c.name, character.get());
        EXPECT_EQ(bool(a), c.loads) << c.name;
        if (c.log) {
            EXPECT_TRUE(log.contains(c.log)) << c.name;
        }
        if (!a) continue;
        // A file that loads has no more components than the nesting limit, even when its tree was
        // cut.
        EXPECT_LE(a->components().size(), size_t(GameEngineAnimatedCharacterAnimation::kMaxNesting));
        character->addAnimation(a.get());
        character->playAnimation(c.name);
        // A single tick runs the loaded clip so that the root's pose can be checked.
        character->tick(kStep);
        EXPECT_TRUE(std::isfinite(a->root()->position().x)) << c.name;
        EXPECT_EQ(a->root()->keyframe(0).physicType, 0) << c.name;  // bad material: no body
    }
}

TEST_F(CharacterTest, BundleCharactersLoadAndLoop) {
    for (const char* name : {"chamois", "chamois1", "riderWave"}) {
        std::optional<Bytes> bytes = readFileBytes(std::string(VM_TEST_BUNDLE) + "/" + name + ".character");
        ASSERT_TRUE(bytes) << name;
        auto a = GameEngineAnimatedCharacterAnimation::animationWithData(*bytes, name, character.get());
        ASSERT_TRUE(a) << name;
        character->addAnimation(a.get());
        character->playAnimation(name);
        const int length = a->internalMaxAnimationTime();
        int before = character->animationFinishCount();
        // The loop runs length/16 + 2 ticks. For a length of 1000 that is 64 ticks, or 1024 units,
        // which crosses the end exactly once.
        for (int i = 0; i <= length / 16 + 1; ++i) character->tick(kStep);
        EXPECT_EQ(character->animationFinishCount(), before + 1) << name;
    }
    // riderWave: joints with ordered limits on the arm.
    const auto& arm = character->activeAnimation()->findComponentByName("upperArm")->keyframe(0);
    EXPECT_TRUE(arm.hasJoint);
    EXPECT_TRUE(arm.hasLimit);
    EXPECT_FLOAT_EQ(arm.lowerLimit, 90);
    EXPECT_FLOAT_EQ(arm.upperLimit, 160);
    EXPECT_EQ(arm.physicType, 2);
}

TEST_F(CharacterTest, PlaysAreRecordedIntoTheGhostWithTheNameCutOnACharacter) {
    struct Recorder : GameEngineAnimatedCharacterGhostRecorder {
        GameEngineGhostRecordAnimationChange rec{};
        int made = 0, sent = 0;
        bool full = false;
        // Returns null when full, which is how the character learns that no record can be made.
        GameEngineGhostRecordAnimationChange* newAnimationChange() override {
            if (full) return nullptr;
            ++made;
            rec = {};
            rec.base.type = 1;
            rec.base.length = 120;
            return &rec;
        }
        // Counts only records that are this recorder's own entry.
        void sendMultiplayerRecord(GameEngineGhostRecordBase* r) override { sent += r == &rec.base; }
        void record(bool) override {}
    } recorder;
    character->setGhostRecord(&recorder);
    character->setGhostRecordIdentifier(7);
    // 62 ASCII bytes then a two-byte character: the cut falls before it.
    const std::string name = std::string(62, 'a') + "\xC3\xA9tail";
    GameEngineAnimatedCharacterTransition t;
    t.transitionType = 2;
    t.morphTime = 300;
    t.morphTarget = -1;
    character->playAnimation(name, t);
    EXPECT_EQ(recorder.made, 1);
    EXPECT_EQ(recorder.sent, 1);
    EXPECT_EQ(recorder.rec.base.identifier, 7u);
    // Only the 62 ASCII bytes remain, so no partial multi-byte character is stored.
    EXPECT_EQ(std::string(recorder.rec.animationName), std::string(62, 'a'));
    EXPECT_EQ(recorder.rec.transition.morphTarget, -1);  // as passed
    const auto* bytes = reinterpret_cast<const uint8_t*>(&recorder.rec);
    EXPECT_EQ(bytes[88], 2);  // transition type at offset 88
    // Once full, the recorder returns null, so the next play is neither filled in nor sent.
    recorder.full = true;
    character->playAnimation("other");
    EXPECT_EQ(recorder.sent, 1);
    // The recorder is local to the test, so it is detached before it goes out of scope.
    character->setGhostRecord(nullptr);
}
