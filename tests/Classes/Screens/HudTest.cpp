// The in-race display, the level hint and the pause screen in the game scene.
#include <cstdio>

#include "GameEngineDevice.h"
#include "GameEngineMisc.h"
#include "LrLevelHint.h"
#include "LrPause.h"
#include "LrShop.h"
#include "LrStats.h"
#include "ScreenTestSupport.h"
#include "TrackPack.h"

namespace {

class HudTest : public ScreenTest {
protected:
    // Looks the race display up by its layer name; null if it is missing or of another class.
    LrStats* stats() { return dynamic_cast<LrStats*>(scene->getLayerWithName("LrStats")); }
};

// The label stays hidden until show(true) and then tracks the race time. It truncates rather than
// rounds, so 12.349 gives "12.34", not "12.35", and it keeps seconds past a minute, so 65.25 gives
// "65.25".
TEST_F(HudTest, TheTimeShowsTheRaceTimeTruncatedToHundredths) {
    LrStats* hud = stats();
    ASSERT_TRUE(hud && hud->labelTime());
    EXPECT_EQ(hud->initialZOrder(), 10);
    EXPECT_EQ(hud->lrGame(), game);
    // Built visible, showing nothing.
    EXPECT_TRUE(hud->visible());
    EXPECT_FALSE(hud->labelTime()->visible());
    EXPECT_FALSE(hud->spPause()->visible());

    hud->show(true);
    EXPECT_TRUE(hud->labelTime()->visible());
    EXPECT_TRUE(hud->spPause()->visible()) << "a touch device marks the pause corner";
    const CGSize screen = GameEngineDevice::Instance()->logicalScreenSize();
    // (10, height − 10): with y counting up from the bottom, the pause marker sits 10 points in
    // from the top-left corner.
    EXPECT_EQ(hud->spPause()->position(), (CGPoint{10, screen.height - 10}));
    EXPECT_LE(hud->spPause()->boundingBox().size.width, 45);

    struct Case {
        double time;
        const char* shown;
    };
    for (const Case& c : {Case{0, "0.00"}, Case{1.0, "1.00"}, Case{12.349, "12.34"}, Case{65.25, "65.25"}}) {
        // Each case sets the race time and lets one tick of 1/60 s redraw the label.
        gh->setCurrentTime(c.time);
        hud->tick(1.0 / 60);
        EXPECT_EQ(hud->labelTime()->shownText(), c.shown) << c.time;
    }
    // reset() alone sets the label back to "0.00", without a tick.
    hud->reset();
    EXPECT_EQ(hud->labelTime()->shownText(), "0.00");
    hud->show(false);
    EXPECT_FALSE(hud->spPause()->visible());
}

// The summary shows the run's time as kept by the race (a float of the
// summed 1/60 s steps) in the short time format; the display shows the same
// float in its cells. For every tick count of a run below a minute the two
// texts are the same; from a minute on the summary writes minutes, the
// display seconds, and both the same hundredths.
TEST_F(HudTest, TheDisplaysLastTimeIsTheSummarysTime) {
    LrStats* hud = stats();
    ASSERT_TRUE(hud && hud->labelTime());
    GameEngineMisc* misc = GameEngineMisc::Instance();
    double time = 0;
    int differences = 0;
    // Up to 60 × 600 = 36000 ticks, ten minutes of race. The loop stops after 5 mismatches, so a
    // systematic difference reports a few failures instead of thousands.
    for (int tick = 1; tick <= 60 * 600 && differences < 5; ++tick) {
        time += 1.0 / 60;
        gh->setCurrentTime(time);
        hud->tick(1.0 / 60);
        const std::string shown = hud->labelTime()->shownText();
        const std::string summary = misc->convertTimeToFixedTimeStringShort(float(time));
        int minutes = 0, seconds = 0, hundredths = 0;
        // Without a colon the summary is plain seconds and is compared as it is.
        if (summary.find(':') == std::string::npos) {
            differences += shown == summary ? 0 : 1;
            EXPECT_EQ(shown, summary) << tick;
        } else if (sscanf(summary.c_str(), "%d:%d.%d", &minutes, &seconds, &hundredths) == 3) {
            const std::string asSeconds = std::to_string(minutes * 60 + seconds) + "." +
                                          (hundredths < 10 ? "0" : "") + std::to_string(hundredths);
            differences += shown == asSeconds ? 0 : 1;
            EXPECT_EQ(shown, asSeconds) << tick << " " << summary;
        }
    }
}

// The digit shown is the whole part of the time left plus one. The click count adds up across the
// cases, one click for each new digit, so it reaches 3 by the digit 1.
TEST_F(HudTest, TheCountdownChangesItsDigitAndClicksOncePerWholeSecond) {
    LrStats* hud = stats();
    ASSERT_TRUE(hud);
    struct Case {
        double left;
        const char* digit;
        int clicks;
    };
    // Just under 3 shows 3, exactly 2.0 still 3, just under 2 shows 2; a
    // second call of the same whole part plays nothing.
    for (const Case& c : {Case{2.999, "3", 1}, Case{2.5, "3", 1}, Case{2.0, "3", 1}, Case{1.999, "2", 2},
                          Case{0.001, "1", 3}}) {
        // Calling showCountdown(true) on every case does not reset the click count.
        hud->showCountdown(true);
        hud->updateCountdown(c.left);
        EXPECT_EQ(hud->labelCountdown()->string(), c.digit) << c.left;
        EXPECT_EQ(hud->countdownClicks(), c.clicks) << c.left;
    }
    // Outside a live race the opponent line stays empty.
    EXPECT_EQ(hud->labelPlayer()->string(), "");
    // The opponent line is empty but still visible.
    EXPECT_TRUE(hud->labelPlayer()->visible());
    hud->showCountdown(false);
    EXPECT_FALSE(hud->labelCountdown()->visible());
}

TEST_F(HudTest, TheLevelHintShowsTheStarTimesAndStretchesItsPanel) {
    auto* hint = dynamic_cast<LrLevelHint*>(scene->getLayerWithName("LrLevelHint"));
    ASSERT_TRUE(hint && hint->lbTime1 && hint->spBack);
    EXPECT_EQ(hint->initialZOrder(), 3000);
    // Star times format as the summary does: 65.25 takes the minute form " 1:05.25" with a leading
    // space, and times under a minute show as seconds with two decimals.
    Ref<Landscape> level = screens::levelWithStarTimes(65.25, 42.5, 7.0);
    hint->updateWithLandscape(level.get());
    EXPECT_EQ(hint->lbTime1->string(), " 1:05.25");
    EXPECT_EQ(hint->lbTime2->string(), "42.50");
    EXPECT_EQ(hint->lbTime3->string(), "7.00");
    hint->updateWithLandscape(nullptr);
    EXPECT_EQ(hint->lbTime2->string(), "42.50") << "nothing changes without a level";

    // The panel's scale depends on the device: 1 by 1.25 on a 4-inch screen, 1.2 by 1.1 otherwise.
    hint->show();
    if (GameEngineDevice::Instance()->is4InchDevice()) {
        EXPECT_FLOAT_EQ(hint->spBack->scaleX(), 1.0f);
        EXPECT_FLOAT_EQ(hint->spBack->scaleY(), 1.25f);
    } else {
        EXPECT_FLOAT_EQ(hint->spBack->scaleX(), 1.2f);
        EXPECT_FLOAT_EQ(hint->spBack->scaleY(), 1.1f);
    }
}

TEST_F(HudTest, PauseButtonsResumeRestartAndLeave) {
    TrackPack* first = tracks->trackPacks().front().get();
    // Starts a race on the first pack's first track, so the pause screen has a race to act on.
    raceOn(first->tracks().front().get());

    struct Case {
        const char* button;
        bool restart;
        bool menu;
        const char* shown;  // the layer shown afterwards, or ""
        const char* afterShop;
    };
    // Play resumes. Restart asks for a restart. Back returns to the menus. Garage returns to the
    // menus with the shop shown and the race set as the layer after the shop.
    for (const Case& c : {Case{"btnPlay", false, false, "", ""}, Case{"btnRestart", true, false, "", ""},
                          Case{"btnBack", false, true, "", ""},
                          Case{"btnGarage", false, true, "LrShop", "LrGame"}}) {
        SCOPED_TRACE(c.button);
        // The flags are reset before each case, so what is read afterwards is that button's own
        // effect.
        scene->setIsMenuActive(false);
        scene->setIsRestartRequested(false);
        gh->setLayerAfterShop("");
        scene->pauseGame("LrPause");
        auto* pause = dynamic_cast<LrPause*>(scene->getLayerWithName("LrPause"));
        ASSERT_TRUE(pause);
        EXPECT_EQ(pause->initialZOrder(), 10);
        EXPECT_TRUE(scene->isPause());
        auto* button = dynamic_cast<GameEngineImageButton*>(pause->getNodeWithName(c.button));
        ASSERT_TRUE(button);
        // isPressed at the button's own position acts as a press and reports it handled.
        EXPECT_TRUE(button->isPressed(button->position()));
        EXPECT_FALSE(scene->isPause());
        EXPECT_FALSE(scene->isLayerShown("LrPause"));
        EXPECT_EQ(scene->isRestartRequested(), c.restart);
        EXPECT_EQ(scene->isMenuActive(), c.menu);
        if (*c.shown) {
            EXPECT_TRUE(scene->isLayerShown(c.shown));
        }
        EXPECT_EQ(gh->layerAfterShop(), c.afterShop);
        // The shown layer is hidden so the next case starts from the race.
        if (*c.shown) scene->hideLayerWithName(c.shown);
    }

    // On a cup pack there is no garage; keys press the buttons.
    TrackPack* cup = nullptr;
    // Keeps the last pack that names a required bike.
    for (const Ref<TrackPack>& pack : tracks->trackPacks())
        if (!pack->requiredBike().empty()) cup = pack.get();
    ASSERT_TRUE(cup);
    raceOn(cup->tracks().front().get());
    scene->pauseGame("LrPause");
    auto* pause = dynamic_cast<LrPause*>(scene->getLayerWithName("LrPause"));
    EXPECT_FALSE(pause->btnGarage->visible());
    // Key 4 goes to the hidden garage button and is refused; key 3 restarts, as btnRestart does.
    EXPECT_FALSE(pause->onControllerKeyDown(4)) << "a hidden button takes no key";
    EXPECT_TRUE(pause->onControllerKeyDown(3));
    EXPECT_TRUE(scene->isRestartRequested());
    EXPECT_FALSE(scene->isPause());
}

}  // namespace
