#pragma once
// The game's one scene. On entering it shows the race layer "LrGame", which
// builds the race and the menus.

#include "GameEngineScene.h"

class ScGame : public GameEngineScene {
public:
    void onEnter() override;
};
