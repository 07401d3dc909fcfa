#pragma once
// The level hint until the game's menus exist: the level's three star times
// at the top of the screen while a race waits for its start. Z 3000.

#include <string>

#include "CCLabelBMFont.h"
#include "GameEngineMenuLayer.h"

class Landscape;

class LrLevelHint : public GameEngineMenuLayer {
public:
    void initLayer() override;
    // Reads the level's star times (none without a level).
    void updateWithLandscape(Landscape* landscape);
    // `hide` as a plain member, for call actions.
    void hideHint() { hide(); }

    const std::string& text() const { return _text; }

private:
    Ref<CCLabelBMFont> _label;
    std::string _text;
};
