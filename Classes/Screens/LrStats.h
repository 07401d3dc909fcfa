#pragma once
// The in-race display: the race time at the top right, the pause image at
// the top left (touch devices), and during a live race's countdown the
// countdown digit with the opponent's name above it. Everything is made in
// code; the race layer drives it. Z 10.

#include <cstdint>

#include "CCLabelBMFont.h"
#include "CCSprite.h"
#include "GameEngineMenuLayer.h"
#include "GameEngineScoreLabelBMFont.h"
#include "Prefetch.h"

class GameHelper;
class LrGame;

class LrStats : public GameEngineMenuLayer {
public:
    static constexpr const char* kFont = "Arial20.fnt";

    void initLayer() override;
    using GameEngineMenuLayer::show;
    // The race time's visibility, and the pause image's on touch devices.
    void show(bool visible);
    // The time shows 0; the player and countdown texts are emptied.
    void reset();
    // Shows the race-wide current time; the step is not used.
    void tick(double dt);
    // Lists the cache lines a tick touches (the time label's glyphs).
    void collectTickData(Prefetch::LineList& lines) const;
    // The player and countdown labels' visibility.
    void showCountdown(bool visible);
    // The whole seconds left plus 1; "click.wav" when that number changes.
    void updateCountdown(double secondsLeft);
    void hidePause() {}

    GameEngineScoreLabelBMFont* labelTime() const { return _labelTime.get(); }
    CCSprite* spPause() const { return _spPause.get(); }
    CCLabelBMFont* labelPlayer() const { return _labelPlayer.get(); }
    CCLabelBMFont* labelCountdown() const { return _labelCountdown.get(); }
    int32_t lastTime() const { return _lastTime; }
    // How many countdown clicks were played.
    int32_t countdownClicks() const { return _countdownClicks; }
    LrGame* lrGame() const { return _lrGame; }

private:
    LrGame* _lrGame = nullptr;
    GameHelper* _gh = nullptr;
    int32_t _lastTime = 0;
    int32_t _countdownClicks = 0;
    Ref<GameEngineScoreLabelBMFont> _labelTime;
    Ref<CCSprite> _spPause;
    Ref<CCLabelBMFont> _labelPlayer;
    Ref<CCLabelBMFont> _labelCountdown;
};
