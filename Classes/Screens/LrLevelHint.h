#pragma once
// The level hint: a panel with the track's three star times, shown by the
// race layer at the start of a race (it slides the layer in and out
// itself). Z 3000.

#include <string>

#include "GameEngineLabel.h"
#include "GameEngineMenuLayer.h"
#include "GameEngineSprite.h"

class Landscape;

class LrLevelHint : public GameEngineMenuLayer {
public:
    void initLayer() override;
    void setProperty(const std::string& name, CCNode* node) override;
    // The level's one-, two- and three-star times as short times; nothing
    // changes without a level.
    void updateWithLandscape(Landscape* landscape);
    // The base show, then the panel stretched for the screen.
    void show() override;
    // `hide` as a plain member, for call actions.
    void hideHint() { hide(); }

    GameEngineLabel* lbTime1 = nullptr;
    GameEngineLabel* lbTime2 = nullptr;
    GameEngineLabel* lbTime3 = nullptr;
    GameEngineSprite* spBack = nullptr;
};
