#pragma once
// The main menu until the game's menus exist: it names the selected track and
// bike, and Enter (or a touch) rides that track. While shown it holds the
// default sprite sheet's batch node (z 3) and gives it back to the race layer
// (z 1) when hidden; it tells the race-wide state that it is the menu layer.

#include "CCLabelBMFont.h"
#include "GameEngineMenuLayer.h"

class LrMenu : public GameEngineMenuLayer {
public:
    void initLayer() override;
    void show() override;
    void hide() override;
    void onMenuShow(bool show) override;
    bool onBackKey() override;

    bool ccDown(const CGPoint& point) override;
    bool onControllerKeyDown(int key) override;
    // Leaves the menu into a race on the selected track.
    void startRace();

private:
    Ref<CCLabelBMFont> _label;
};
