/*
 * Tests BikeInfoManager's table of fifteen bikes. It checks names, models, achievements, neighbour
 * links and tuning values, lookups by name and index, the stored selected bike, the special bike's
 * values derived from stored modifier levels and a base bike, saving from the garage, and
 * detection of the just-unlocked bike. Tests run on the RaceDataTest fixture. Tests that loop over
 * cases call Singletons::resetAll and then SetUp between cases, so each case builds a fresh
 * manager.
 */
#include <cstdint>

#include "RaceDataTestSupport.h"
#include "Singletons.h"

namespace {

using BikeInfoTest = RaceDataTest;

// Listed in table order; index i of this and of the per-test arrays refers to the same bike.
const char* const kNames[] = {"Dirt Bike",   "Girls Bike",  "Experior", "The Flash",   "Old Garry",
                              "White Fox",   "Rally Master", "Quad",     "Skull Rider", "Future Bike",
                              "The Tank",    "Super Bike",  "Rocket Bike", "Kids",      "Special Bike"};

TEST_F(BikeInfoTest, FifteenBikesInTableOrder) {
    BikeInfoManager* manager = BikeInfoManager::Instance();
    ASSERT_EQ(manager->getBikesCount(), 15);
    // Girls Bike and Special Bike reuse the Dirt Bike model.
    const char* const models[] = {"mcDirt",  "mcDirt",   "mcExperior", "mcTheFlash", "mcGarry",
                                  "mcWhiteFox", "mcRally", "mcQuad",   "mcSkull",    "mcFuture",
                                  "mcTank",  "mcSuper",  "mcRocket",   "mcKids",     "mcDirt"};
    // An empty entry means no achievement at all; every other entry is appended to the shared
    // identifier prefix.
    const char* const achievements[] = {"", "GirlsBike", "Experior", "Flash", "OldGarry", "WhiteFox",
                                        "RallyMaster", "Quad", "SkullRider", "FutureBike", "Tank",
                                        "SuperBike", "RocketBike", "Kids", "Special"};
    for (int32_t i = 0; i < 15; ++i) {
        BikeInfo* bike = manager->getBikeAt(i);
        SCOPED_TRACE(kNames[i]);
        ASSERT_NE(bike, nullptr);
        EXPECT_EQ(bike->name(), kNames[i]);
        EXPECT_EQ(bike->index(), i);
        EXPECT_EQ(bike->model(), models[i]);
        EXPECT_EQ(bike->achievement(), *achievements[i] ? std::string("com.vlq.Velmoratrix.Unlock") + achievements[i]
                                                        : std::string());
        // The links follow table order: the first bike has no previous bike and the last has no
        // next.
        EXPECT_EQ(bike->prevBike(), i > 0 ? manager->getBikeAt(i - 1) : nullptr);
        EXPECT_EQ(bike->nextBike(), i < 14 ? manager->getBikeAt(i + 1) : nullptr);
        // Only the first and last bikes have no unlock conditions. Every other bike has all three,
        // each keyed by the bike's name, and the third has index 2.
        const bool conditions = i != 0 && i != 14;
        for (const Ref<PackUnlock>* unlock : {&bike->unlock1(), &bike->unlock2(), &bike->unlock3()}) {
            EXPECT_EQ(*unlock != nullptr, conditions);
            if (*unlock) {
                EXPECT_EQ((*unlock)->key(), kNames[i]);
            }
        }
        if (conditions) {
            EXPECT_EQ(bike->unlock3()->index(), 2);
        }
        // Only the last bike, Special Bike, is customizeable.
        EXPECT_EQ(bike->customizeable(), i == 14);
        EXPECT_EQ(bike->weightPercent(), 100.0f);
        EXPECT_EQ(bike->wheelGreasePercent(), 100.0f);
        EXPECT_EQ(bike->audioBikeCrash2(), "metalCrash2.wav");
    }
    BikeInfo* girls = manager->getBikeWithName("Girls Bike");
    EXPECT_EQ(girls->frameHead(), "headGirl.png");
    EXPECT_EQ(girls->frameBody(), "frameGirl.png");
    EXPECT_TRUE(girls->isFemale());
    // A bike without its own body frame reports an empty string, not a default image.
    EXPECT_EQ(manager->getBikeWithName("Dirt Bike")->frameBody(), "");
}

// A few rows of every group of the table, to catch a value in the wrong column.
TEST_F(BikeInfoTest, TuningOfSomeBikes) {
    // EXPECT_EQ on floats passes only when the stored value equals the float nearest the literal,
    // so any arithmetic applied while loading the table would show up here.
    BikeInfoManager* manager = BikeInfoManager::Instance();
    BikeInfo* flash = manager->getBikeWithName("The Flash");
    EXPECT_EQ(flash->maxTorque(), 5000.0f);
    EXPECT_EQ(flash->motorSpeed(), 108.5f);
    EXPECT_EQ(flash->speedToStartTorqueReduction(), 45.5f);
    EXPECT_EQ(flash->speedWithNoTorque(), 75.5f);
    EXPECT_EQ(flash->maxOverallSpeed(), 98.5f);
    EXPECT_EQ(flash->additionalStartForce(), 6750.0f);
    EXPECT_EQ(flash->airBrakePercent(), 132.5f);
    EXPECT_EQ(flash->groundBrakeFactor(), 0.9922575f);
    EXPECT_EQ(flash->groundBrakeFactorDownhill(), 0.993525f);
    EXPECT_EQ(flash->airSpeedIncAllowedPercent(), 57.75f);
    EXPECT_EQ(flash->idlePitch(), 0.9f);
    EXPECT_EQ(flash->emitterAngleOffset(), -3.0f);

    BikeInfo* quad = manager->getBikeWithName("Quad");
    EXPECT_FALSE(quad->removeWheelRopeJoints());
    EXPECT_EQ(quad->spawnYOffset(), 15);
    EXPECT_EQ(quad->emitterAngleDFromCenter(), -1.5f);
    EXPECT_EQ(quad->audioEngine(), "quad2000x.wav");

    BikeInfo* skull = manager->getBikeWithName("Skull Rider");
    EXPECT_EQ(skull->groundBrakeMethode(), 0);
    EXPECT_TRUE(skull->makeLowerLegSensor());
    EXPECT_EQ(skull->uphillPowerPercent(), 300.0f);
    EXPECT_EQ(skull->additionalStartForceMaxSpeed(), 100.0f);

    BikeInfo* future = manager->getBikeWithName("Future Bike");
    EXPECT_TRUE(future->isFuture());
    EXPECT_TRUE(future->makeLowerLegSensor());
    EXPECT_EQ(future->rearForkAngleOffset(), -6.0f);
    EXPECT_EQ(future->airSpeedIncAllowedPercent(), 10.0f);

    BikeInfo* tank = manager->getBikeWithName("The Tank");
    EXPECT_EQ(tank->breakStrengthPercent(), 160.0f);
    EXPECT_EQ(tank->engineGain(), 0.5f);

    BikeInfo* superBike = manager->getBikeWithName("Super Bike");
    EXPECT_TRUE(superBike->automaticWheelie());
    EXPECT_EQ(superBike->groundSpeedIncAllowedPercent(), 57.5f);
    EXPECT_EQ(superBike->previewImage(), "bikePreviewSuperbike.png");

    EXPECT_TRUE(manager->getBikeWithName("Rocket Bike")->isRocket());
    EXPECT_EQ(manager->getBikeWithName("Rocket Bike")->maxTorque(), 1335.0f);
    EXPECT_TRUE(manager->getBikeWithName("Kids")->neverBreak());
    EXPECT_EQ(manager->getBikeWithName("Kids")->infoText2(), "Doesn't break");
    EXPECT_EQ(manager->getBikeWithName("White Fox")->brakeStrength(), 0.925f);
    EXPECT_EQ(manager->getBikeWithName("Rally Master")->agility(), 2.0f);
    EXPECT_EQ(manager->getBikeWithName("Dirt Bike")->wheelFriction(), 0.7f);
}

TEST_F(BikeInfoTest, LookupsByNameAndIndex) {
    BikeInfoManager* m = BikeInfoManager::Instance();
    // Maps a null lookup to "nil", so a failed lookup prints readably instead of crashing on a
    // dereference.
    auto name = [](BikeInfo* bike) { return bike ? bike->name() : std::string("nil"); };
    // Name lookup ignores case but matches whole names only, so "Dirt" finds nothing.
    EXPECT_EQ(name(m->getBikeWithName("dirt bike")), "Dirt Bike");
    EXPECT_EQ(name(m->getBikeWithName("SPECIAL BIKE")), "Special Bike");
    EXPECT_EQ(name(m->getBikeWithName("Dirt")), "nil");
    EXPECT_EQ(name(m->getBikeAt(-1)), "nil");
    EXPECT_EQ(name(m->getBikeAt(15)), "nil");
    // Indices below 0, at 15 or at INT32_MIN all give null.
    EXPECT_EQ(name(m->getBikeAt(INT32_MIN)), "nil");
    struct Case {
        const char* of;
        const char* prev;
        const char* next;
    };
    // The previous of the first bike is nil. At the end of the row, the next lookup gives the bike
    // itself. An unknown name gives Dirt Bike for both directions.
    const Case cases[] = {
        {"Dirt Bike", "nil", "Girls Bike"},
        {"Girls Bike", "Dirt Bike", "Experior"},
        {"kids", "Rocket Bike", "Kids"},  // the special bike is never the next
        {"Special Bike", "Kids", "Special Bike"},
        {"Unicycle", "Dirt Bike", "Dirt Bike"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.of);
        EXPECT_EQ(name(m->getPrevBikeWithName(c.of)), c.prev);
        EXPECT_EQ(name(m->getNextBikeWithName(c.of)), c.next);
    }
}

TEST_F(BikeInfoTest, TheSelectedBikeComesFromTheStore) {
    struct Case {
        Value stored;
        const char* selected;
    };
    // Only a stored string naming a bike, in any case, selects that bike. No stored value, an
    // unknown name, or a number all select Dirt Bike.
    const Case cases[] = {
        {Value(), "Dirt Bike"},
        {Value("kids"), "Kids"},
        {Value("Unicycle"), "Dirt Bike"},
        {Value(7), "Dirt Bike"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.describe());
        // The null case stores nothing, so the manager's default applies.
        if (!c.stored.isNull()) GameEngineStorage::Instance()->preferences().set("SelectedBike", c.stored);
        EXPECT_EQ(BikeInfoManager::Instance()->selectedBike()->name(), c.selected);
        // The manager read the preference when it was built; resetting and calling SetUp again
        // lets the next case build it from its own stored value.
        Singletons::resetAll();
        SetUp();
    }
}

// The special bike's values from its stored levels and base bike.
TEST_F(BikeInfoTest, SpecialBikeFromItsLevelsAndBaseBike) {
    struct Case {
        const char* what;
        std::optional<int32_t> speed, brake, agility;
        std::optional<std::string> base;
        float maxTorque, reduction, motorSpeed, maxOverallSpeed, startForce, agilityValue, brakeStrength;
        const char* baseName;
    };
    // The speed steps of the largest and smallest stored levels, whole.
    constexpr int64_t kHuge = 2147483646, kHugeNegative = 2147483649;
    // From these rows: motor speed is 85 + 9 × (speed − 1), so level 10 gives 85 + 81 = 166.
    // Overall speed is 80 + 6 × (speed − 1), start force is 2000 + 625 × (speed − 1), agility is
    // 0.3 + 0.225 × (agility − 1), and brake strength is 0.2 + 0.225 × (brake − 1). Torque and
    // torque reduction come from a per-level table: level 1 gives 1000 and 40, level 11 gives 5300
    // and 90, and levels it lacks, such as 0 or INT32_MAX, give 1000 and 45.
    const Case cases[] = {
        {"all levels 1", {}, {}, {}, {}, 1000, 40, 85, 80, 2000, 0.3f, 0.2f, "Dirt Bike"},
        {"speed level 10", 10, 10, 10, "Dirt Bike", 4400, 80, 166, 134, 7625, 2.325f, 2.225f, "Dirt Bike"},
        {"speed level 11, the last table entry", 11, 1, 1, {}, 5300, 90, 175, 140, 8250, 0.3f, 0.2f, "Dirt Bike"},
        {"speed level 0", 0, 1, 1, {}, 1000, 45, 76, 74, 1375, 0.3f, 0.2f, "Dirt Bike"},
        // A stored level far outside the garage's range: the formulas used to
        // overflow 32 bits.
        {"the largest stored level", INT32_MAX, INT32_MAX, INT32_MIN, {}, 1000, 45, float(85 + 9 * kHuge),
         float(80 + 6 * kHuge), float(2000 + 625 * kHuge), float(0.3 - 0.225 * 2147483649.0),
         float(0.2 + 0.225 * 2147483646.0), "Dirt Bike"},
        {"the smallest stored level", INT32_MIN, 1, 1, {}, 1000, 45, float(85 - 9 * kHugeNegative),
         float(80 - 6 * kHugeNegative), float(2000 - 625 * kHugeNegative), 0.3f, 0.2f, "Dirt Bike"},
        {"a base bike named in other case", 1, 1, 1, "rocket bike", 1000, 40, 85, 80, 2000, 0.3f, 0.2f,
         "Rocket Bike"},
        {"an unknown base bike", 1, 1, 1, "Unicycle", 1000, 40, 85, 80, 2000, 0.3f, 0.2f, "Dirt Bike"},
        {"itself as base bike", 1, 1, 1, "special bike", 1000, 40, 85, 80, 2000, 0.3f, 0.2f, "Dirt Bike"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameEngineStorage* store = GameEngineStorage::Instance();
        // Only levels the case supplies are stored; the "all levels 1" row stores none and still
        // gets the level-1 values.
        if (c.speed) store->setValueForKeyIntValue("ModifierSpeed", *c.speed);
        if (c.brake) store->setValueForKeyIntValue("ModifierBreak", *c.brake);
        if (c.agility) store->setValueForKeyIntValue("ModifierAgility", *c.agility);
        if (c.base) store->setValueForKeyStringValue("ModifierRealBike", *c.base);
        BikeInfoManager* manager = BikeInfoManager::Instance();
        BikeInfo* special = manager->getBikeWithName("Special Bike");
        BikeInfo* base = manager->getBikeWithName(c.baseName);
        // Whole-valued results are compared exactly. Agility and brake strength use
        // EXPECT_FLOAT_EQ because steps of 0.225 are not exact in binary.
        EXPECT_EQ(special->maxTorque(), c.maxTorque);
        EXPECT_EQ(special->speedToStartTorqueReduction(), c.reduction);
        EXPECT_EQ(special->motorSpeed(), c.motorSpeed);
        EXPECT_EQ(special->maxOverallSpeed(), c.maxOverallSpeed);
        EXPECT_EQ(special->additionalStartForce(), c.startForce);
        EXPECT_FLOAT_EQ(special->agility(), c.agilityValue);
        EXPECT_FLOAT_EQ(special->brakeStrength(), c.brakeStrength);
        EXPECT_EQ(special->modifierRealBike(), c.baseName);
        // Model, rocket flag, air-speed allowance and engine sound are copied from the base bike.
        // Brake-strength percent is not copied and stays at 100.
        EXPECT_EQ(special->model(), base->model());
        EXPECT_EQ(special->isRocket(), base->isRocket());
        EXPECT_EQ(special->airSpeedIncAllowedPercent(), base->airSpeedIncAllowedPercent());
        EXPECT_EQ(special->audioEngine(), base->audioEngine());
        EXPECT_EQ(special->breakStrengthPercent(), 100.0f) << "not copied";
        EXPECT_EQ(special->achievement(), "com.vlq.Velmoratrix.UnlockSpecial");
        EXPECT_TRUE(special->isUnlocked());
        Singletons::resetAll();
        SetUp();
    }
}

TEST_F(BikeInfoTest, TheGarageChangesLevelsThenUpdatesAndSaves) {
    GameEngineStorage::Instance()->setValueForKeyStringValue("ModifierRealBike", "Unicycle");
    BikeInfo* special = BikeInfoManager::Instance()->getBikeWithName("Special Bike");
    // The setters alone change nothing visible; update() recomputes the values from the new levels
    // and base. Speed 5 gives table torque 1400, and brake 3 gives 0.2 + 0.225 × 2 = 0.65.
    special->setModifierSpeed(5);
    special->setModifierBrake(3);
    special->setModifierRealBike("Super Bike");
    special->update();
    EXPECT_EQ(special->maxTorque(), 1400.0f);
    EXPECT_EQ(special->model(), "mcSuper");
    EXPECT_FLOAT_EQ(special->brakeStrength(), 0.65f);
    special->save();
    // The second save stores the resolved base, not the unknown name that was set, so the stored
    // Unicycle is replaced by Dirt Bike.
    special->setModifierRealBike("Unicycle");
    special->update();
    special->save();
    GameEngineStorage* store = GameEngineStorage::Instance();
    EXPECT_EQ(store->preferences()["ModifierSpeed"], Value(5));
    EXPECT_EQ(store->preferences()["ModifierBreak"], Value(3));
    // Agility was never set, yet saving writes its level of 1.
    EXPECT_EQ(store->preferences()["ModifierAgility"], Value(1));
    EXPECT_EQ(store->preferences()["ModifierRealBike"], Value("Dirt Bike")) << "an unknown base is replaced";

    // Regular bikes neither derive nor store anything.
    BikeInfo* dirt = BikeInfoManager::Instance()->getBikeWithName("Dirt Bike");
    // On a regular bike the setter, update and save leave the table torque of 1350 and the stored
    // ModifierSpeed of 5 unchanged.
    dirt->setModifierSpeed(9);
    dirt->update();
    dirt->save();
    EXPECT_EQ(dirt->maxTorque(), 1350.0f);
    EXPECT_EQ(store->preferences()["ModifierSpeed"], Value(5));
}

TEST_F(BikeInfoTest, JustUnlockedBikeIsTheFirstThatOpenedSinceTheMark) {
    // Runs with the unlock conditions that useShippedUnlocks sets up. Right after the mark, only
    // Dirt Bike and Special Bike are open, and nothing counts as just unlocked.
    useShippedUnlocks();
    BikeInfoManager* manager = BikeInfoManager::Instance();
    manager->markUnlockBikes();
    EXPECT_EQ(manager->getJustUnlockedBike(), nullptr);
    for (const Ref<BikeInfo>& bike : manager->bikes())
        EXPECT_EQ(bike->isUnlocked(), bike->name() == "Dirt Bike" || bike->name() == "Special Bike") << bike->name();

    // 20 stars open "Girls Bike" (10); "Experior" also needs a wheelie.
    giveStars(20);
    EXPECT_EQ(manager->getJustUnlockedBike(), manager->getBikeWithName("Girls Bike"));
    // Marking again makes the already-open Girls Bike no longer count as new, so the next report
    // can only come from a later unlock.
    manager->markUnlockBikes();
    EXPECT_EQ(manager->getJustUnlockedBike(), nullptr);
    setCounter("Wheelie50", 1);
    EXPECT_EQ(manager->getJustUnlockedBike(), manager->getBikeWithName("Experior"));
    // Asking again does not consume the report; only markUnlockBikes does.
    EXPECT_EQ(manager->getJustUnlockedBike(), manager->getBikeWithName("Experior")) << "until the next mark";
}

}  // namespace
