/*
 * Checks the GameHelper singleton on the RaceDataTest fixture: which fields reset clears and which
 * it keeps, the bike it takes from the stored selection, a layer link that reads null once the
 * layer is freed, the ghost type kept in preferences with a default fixed by the device profile,
 * how a stored best time is parsed, and whether a race plays the music or the track ambience. The
 * helper is a singleton shared by all tests, so each test sets every value it checks.
 */
#include "CCLayer.h"
#include "DeviceProfile.h"
#include "GameEngineAudio.h"
#include "GameHelper.h"
#include "RaceDataTestSupport.h"
#include "Singletons.h"
#include "../SoundEngine/SoundTestFiles.h"

namespace {

using GameHelperTest = RaceDataTest;

TEST_F(GameHelperTest, ResetPutsBackThePerRaceFieldsOnly) {
    // reset looks up the bike named by the stored "SelectedBike" entry, which is why this is
    // stored first.
    GameEngineStorage::Instance()->setValueForKeyStringValue("SelectedBike", "Quad");
    GameHelper* h = GameHelper::Instance();
    // Automatic gear shifting is off on a fresh helper.
    EXPECT_FALSE(h->automaticGearShift());
    h->setDeathReason(GameHelper::kDeathFellOut);
    h->setGoalTouched(true);
    h->setCurrentTime(12.5);
    h->setBikeCrashed(true);
    h->setForceBikeCrash(true);
    h->setInstantSummary(true);
    h->setRoundForce(CGPoint{3, 4});
    h->setPtSpecialCrashPlayerVelocity(CGPoint{1, 1});
    h->setCameraOverallScale(0.5f);
    h->setCameraOverallScaleDestination(0.7f);
    h->setCameraOverallScaleModifySpeed(0.01f);
    h->setCameraOverallScaleLastDynamic(0.9f);
    h->setBreakModifier(3);
    h->setAdditionalAccelerationFactor(2);
    h->setScreenPosDestinationX(300);
    h->setScreenPosModifySpeed(4);
    h->setScreenPosPlayerX(200);
    h->setUseAlternateParticleTexture(true);
    h->setNextFlapSoundTime(2);
    // Fields that reset leaves alone.
    h->setVehicleCount(3);
    h->setTime3Stars(30);
    h->setAmbienceSound("ambience_night.mp3");
    h->setLayerAfterShop("LrSummary");
    h->setPlayerPosition(CGPoint{10, 20});
    h->setTimeBeforeAllowCrowSound(7);

    h->reset();
    EXPECT_EQ(h->bikeInfo(), BikeInfoManager::Instance()->getBikeWithName("Quad"));
    EXPECT_EQ(h->deathReason(), 0);
    EXPECT_FALSE(h->goalTouched());
    EXPECT_EQ(h->currentTime(), 0.0);
    EXPECT_FALSE(h->bikeCrashed());
    EXPECT_FALSE(h->forceBikeCrash());
    EXPECT_FALSE(h->instantSummary());
    EXPECT_EQ(h->roundForce().x, 0);
    EXPECT_EQ(h->ptSpecialCrashPlayerVelocity().y, 0);
    EXPECT_EQ(h->cameraOverallScale(), 1.0f);
    EXPECT_EQ(h->cameraOverallScaleDestination(), 1.0f);
    EXPECT_EQ(h->cameraOverallScaleModifySpeed(), 0.0f);
    EXPECT_EQ(h->cameraOverallScaleLastDynamic(), 1.0f);
    EXPECT_EQ(h->breakModifier(), 1.0f);
    EXPECT_EQ(h->additionalAccelerationFactor(), 1.0f);
    EXPECT_EQ(h->bikeCrashAudioVolume(), 1.0f);
    // The player's screen x and its destination both go back to 115, with no move under way.
    EXPECT_EQ(h->screenPosPlayerX(), 115.0f);
    EXPECT_EQ(h->screenPosDestinationX(), 115.0f);
    EXPECT_EQ(h->screenPosModifySpeed(), 0.0f) << "no screen-position move in progress";
    EXPECT_FALSE(h->useAlternateParticleTexture());
    EXPECT_EQ(h->nextFlapSoundTime(), 0.0f);

    EXPECT_EQ(h->vehicleCount(), 3);
    EXPECT_EQ(h->time3Stars(), 30.0f);
    EXPECT_EQ(h->ambienceSound(), "ambience_night.mp3");
    EXPECT_EQ(h->layerAfterShop(), "LrSummary");
    EXPECT_EQ(h->playerPosition().y, 20);
    EXPECT_EQ(h->timeBeforeAllowCrowSound(), 7.0f);

    h->setRoundForce(CGPoint{5, 6});
    // getAndResetRoundForce returns the stored force and zeroes it in the same call.
    EXPECT_EQ(h->getAndResetRoundForce().y, 6);
    EXPECT_EQ(h->roundForce().y, 0);
    // The crow delay is drawn at random, so 50 draws must each be a whole number from 3 to 15.
    for (int i = 0; i < 50; ++i) {
        h->resetTimeBeforeAllowCrowSound();
        const float t = h->timeBeforeAllowCrowSound();
        EXPECT_TRUE(t >= 3 && t <= 15 && t == float(int(t))) << t;
    }
}

TEST_F(GameHelperTest, LayerLinksReadNullOnceTheLayerIsGone) {
    GameHelper* h = GameHelper::Instance();
    {
        Ref<CCLayer> menu = CCLayer::node();
        // The helper holds the layer without owning it: when the only Ref goes out of scope at the
        // closing brace, menuLayer() reads null.
        h->setMenuLayer(menu);
        EXPECT_EQ(h->menuLayer(), menu.get());
    }
    EXPECT_EQ(h->menuLayer(), nullptr);
}

TEST_F(GameHelperTest, GhostTypeFromTheStoreWithADefaultByDevice) {
    const DeviceProfile previous = DeviceProfile::current();
    // The default ghost type is fixed when the singletons are made. Those built before the switch
    // give 0; rebuilt by resetAll and SetUp under the performance-class-2 profile they give 2,
    // which stays after the old profile is restored.
    ASSERT_TRUE(DeviceProfile::setCurrent("iphone4"));  // performance class 2
    EXPECT_EQ(GameHelper::Instance()->ghostType(), 0);
    Singletons::resetAll();
    SetUp();
    DeviceProfile::setCurrent(previous);
    EXPECT_EQ(GameHelper::Instance()->ghostType(), 2);

    GameHelper::Instance()->setGhostType(1);
    // setGhostType writes the "ghostType" key of the preferences.
    EXPECT_EQ(GameEngineStorage::Instance()->preferences()["ghostType"], Value(1));
    EXPECT_EQ(GameHelper::Instance()->ghostType(), 1);
    GameEngineStorage::Instance()->setValueForKeyIntValue("ghostType", 0);
    // ghostType reads the store on each call, so writing the store directly changes the answer.
    EXPECT_EQ(GameHelper::Instance()->ghostType(), 0) << "the store answers, not the field";
}

TEST_F(GameHelperTest, StoredBestTimeOfATrackNumber) {
    struct Case {
        const char* what;
        Value stored;
        float best;
    };
    // Only a positive, finite number that fits a float counts as a best time, integer 40 included.
    // Text (even "12"), zero, a negative, 1e300 and a bool all give 10000.
    const Case cases[] = {
        {"none", Value(), 10000},     {"a time", Value(38.5), 38.5f},  {"whole seconds", Value(40), 40},
        {"text", Value("fast"), 10000}, {"a number as text", Value("12"), 10000}, {"zero", Value(0.0), 10000},
        {"negative", Value(-3.0), 10000}, {"beyond a float", Value(1e300), 10000}, {"a flag", Value(true), 10000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The null case writes nothing, so a missing key is what gets checked.
        if (!c.stored.isNull()) GameEngineStorage::Instance()->preferences().set("03_best", c.stored);
        EXPECT_EQ(GameHelper::storedBestTime("03"), c.best);
        // Erased after each case so the next one starts without the key.
        GameEngineStorage::Instance()->preferences().erase("03_best");
    }
    EXPECT_EQ(GameHelper::bestTimeKey("01"), "01_best");
}

}  // namespace

namespace {

class GameHelperMusicTest : public RaceDataTest {
protected:
    void SetUp() override {
        RaceDataTest::SetUp();
        // Selects OpenAL Soft's null driver so audio runs without a sound device; the final 0
        // keeps any value already set in the environment.
        setenv("ALSOFT_DRIVERS", "null", 0);
        for (const char* name : {"theme.wav", "ambience_night.wav"})
            ASSERT_TRUE(writeSine(bundle.file(name), kWav16, 2, 44100, 88200));
        GameHelper::Instance()->setAmbienceSound("ambience_night.wav");
        GameHelper::Instance()->setAmbienceVolume(0.08f);
    }
};

TEST_F(GameHelperMusicTest, WithMusicDuringRacesTheMusicPlaysOnAtItsRaceVolume) {
    GameEngineAudio* audio = GameEngineAudio::Instance();
    audio->setBackgroundMusicInGameEnabled(true);
    audio->playBackgroundMusic("theme.wav", true);
    ASSERT_TRUE(audio->backgroundMusicPlaying());
    // With in-game music enabled, the theme already playing keeps playing and only its volume
    // changes, to 0.55.
    GameHelper::Instance()->playIngameMusic();
    EXPECT_TRUE(audio->backgroundMusicPlaying());
    EXPECT_EQ(audio->backgroundMusicFile(), "theme.wav");
    EXPECT_FLOAT_EQ(audio->backgroundMusicVolume(), 0.55f);

    GameHelper::Instance()->stopIngameMusic();
    // stopIngameMusic stops the music whichever setting chose it.
    EXPECT_FALSE(audio->backgroundMusicPlaying()) << "stopped whatever the setting";
}

TEST_F(GameHelperMusicTest, OtherwiseTheTrackAmbienceLoopsAtItsVolume) {
    GameEngineAudio* audio = GameEngineAudio::Instance();
    // Music is allowed to play, but in-game music is off, so the track ambience plays instead,
    // looped at its own volume of 0.08.
    audio->setAllowBackgroundMusicWhenDisabledInStorage(true);
    ASSERT_FALSE(audio->backgroundMusicInGameEnabled());
    GameHelper::Instance()->playIngameMusic();
    EXPECT_TRUE(audio->backgroundMusicPlaying());
    EXPECT_EQ(audio->backgroundMusicFile(), "ambience_night.wav");
    EXPECT_FLOAT_EQ(audio->backgroundMusicVolume(), 0.08f);
    GameHelper::Instance()->stopIngameMusic();
    EXPECT_FALSE(audio->backgroundMusicPlaying());
}

}  // namespace
