#pragma once
// An animated chamois standing in the level: the node makes no image of its
// own; a character on the node's sheet plays "chamois" or "chamois1" (even
// odds, looping), placed on the node with the shift (4, -23) in the node's
// scaled frame. The character and its parts are sprites of the node's sheet,
// over the sheet's other images.

#include "GameEngineAnimatedCharacter.h"
#include "GameEngineLandscapeSprite.h"

class Chamois : public GameEngineLandscapeSprite {
public:
    static Ref<GameEngineLandscapeNode> nodeWithDict(const Value& dict, GameEngineLandscape* landscape);
    ~Chamois() override;
    bool initWithDict(const Value& dict, GameEngineLandscape* landscape) override;

    void onCreate() override;
    void tick(double dt) override;
    void onRemove() override;

    GameEngineAnimatedCharacter* character() const { return _character.get(); }

    // The character's z order in its sheet.
    static constexpr int64_t kCharacterZ = 1000;

private:
    Ref<GameEngineAnimatedCharacter> _character;
};
