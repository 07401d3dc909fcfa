#pragma once
// The object node: an invisible rectangle with a rotation and an opacity,
// which the game's level objects derive from.

#include "GameEngineLandscapeNode.h"

class GameEngineLandscapeGameObject : public GameEngineLandscapeNode {
public:
    static Ref<GameEngineLandscapeNode> nodeWithDict(const Value& dict, GameEngineLandscape* landscape);
    virtual bool initWithDict(const Value& dict, GameEngineLandscape* landscape);

    const LandscapeParameterTable& parameters() const override;
    static const LandscapeParameterTable& objectParameters();

    int32_t opacity() const { return _opacity; }
    void setOpacity(int32_t o) { _opacity = o; }

protected:
    // The object keys (position, size, rotation, opacity), without "Keys".
    void readObjectKeys(const Value& dict);

    int32_t _opacity = 0;
};
