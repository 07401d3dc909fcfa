#pragma once
// The in-race HUD until the game's menus exist: the race time in the top
// right corner and, for a live race, the countdown. Shown at z 10.

#include "CCLabelBMFont.h"
#include "GameEngineMenuLayer.h"

class LrStats : public GameEngineMenuLayer {
public:
    void initLayer() override;
    using GameEngineMenuLayer::show;
    // The race-time label's visibility.
    void show(bool visible);
    void hide() override;
    // Time 0, empty countdown.
    void reset();
    // Shows the race-wide current time.
    void tick(double dt);
    void showCountdown(bool visible);
    // The whole seconds left plus 1; "click.wav" when that number changes.
    void updateCountdown(double secondsLeft);

    CCLabelBMFont* timeLabel() const { return _lbTime.get(); }
    CCLabelBMFont* countdownLabel() const { return _lbCountdown.get(); }
    // The hundredths last shown, -1 before any.
    int64_t shownHundredths() const { return _shownHundredths; }

private:
    void showTime(double seconds);

    Ref<CCLabelBMFont> _lbTime;
    Ref<CCLabelBMFont> _lbCountdown;
    int64_t _shownHundredths = -1;
    int _countdownShown = -1;
};
